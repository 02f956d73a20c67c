// Whole-process benchmarks of the desktop executable; bench/run.sh runs this
// inside a throwaway desktop whose white 800×600 screen the window covers.
// Prints each figure with its budget next to it.

import { execFileSync } from "node:child_process";

import { freshHome, launchApp, waitForText } from "../tests/e2e/desktop/harness.mjs";

const BIN = process.env.TEVARION_BIN;
const FIRST_PAINT = process.env.FIRST_PAINT;
const MINIBROWSER = process.env.MINIBROWSER;
const EXPORT_URL = process.env.EXPORT_URL;
const START_RUNS = Number(process.env.START_RUNS ?? 10);

function quantile(values, q) {
  const sorted = [...values].sort((a, b) => a - b);
  const index = Math.min(sorted.length - 1, Math.max(0, Math.ceil(q * sorted.length) - 1));
  return sorted[index];
}
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const verdict = (ok) => (ok ? "ok" : "OVER BUDGET");

function report(name, figure, budget, ok) {
  console.log(`${name}: ${figure}   [budget: ${budget}] ${verdict(ok)}`);
}

const BLOCKS = 100;
const PER_BLOCK = 20;

async function commandRoundTrip() {
  const app = await launchApp();
  try {
    await waitForText(app.driver, "Tevarion");
    await app.driver.manage().setTimeouts({ script: 120_000 });
    const result = await app.driver.executeAsyncScript(function (BLOCKS, PER_BLOCK) {
      const done = arguments[arguments.length - 1];
      const invoke = window.__TEVARION__.invoke;
      // A fresh host answers no command of its own, so the round trip is an
      // unknown command's rejection: parse, route, reply, reject in the page.
      const once = () => invoke("no_such_command").then(
        () => { throw new Error("no_such_command resolved"); },
        (error) => error.message,
      );
      (async () => {
        const message = await once();
        for (let i = 0; i < 300; i++) await once();
        // The page's clock ticks in whole milliseconds, too coarse for one
        // call, so time blocks of calls and take each block's mean.
        const times = [];
        for (let block = 0; block < BLOCKS; block++) {
          const start = performance.now();
          for (let i = 0; i < PER_BLOCK; i++) await once();
          times.push((performance.now() - start) / PER_BLOCK);
        }
        done({ message, times });
      })().catch((error) => done({ error: String(error) }));
    }, BLOCKS, PER_BLOCK);
    if (result.error) throw new Error(result.error);
    if (result.message !== "Command no_such_command not found")
      throw new Error(`unexpected rejection: ${result.message}`);
    const med = median(result.times);
    const p95 = quantile(result.times, 0.95);
    report(
      `command round trip, ${BLOCKS * PER_BLOCK} sequential calls in blocks of ${PER_BLOCK}`,
      `median ${med.toFixed(3)} ms, p95 ${p95.toFixed(3)} ms`,
      "median ≤ 0.5 ms",
      med <= 0.5,
    );
  } finally {
    await app.quit();
  }
}

function firstPaint(program, args, home, extra = []) {
  const out = execFileSync(FIRST_PAINT, [...extra, "--", program, ...args], {
    env: home.env,
    encoding: "utf8",
    stdio: ["ignore", "pipe", "inherit"],
  });
  return JSON.parse(out.trim().split("\n").pop());
}

// Each program keeps one home across its runs, after an unmeasured first run:
// a start with the per-user caches (GStreamer registry, shader cache) in place,
// as every start but the very first one is.
async function coldStart() {
  const hostHome = freshHome();
  const engineHome = freshHome();
  const host = () => firstPaint(BIN, [], hostHome).first_paint_ms;
  // Full screen: no browser toolbar, the page alone on the 800×600 screen.
  const engine = () => firstPaint(MINIBROWSER, ["--full-screen", EXPORT_URL], engineHome).first_paint_ms;
  host();
  engine();
  const hostTimes = [];
  const engineTimes = [];
  for (let run = 0; run < START_RUNS; run++) {
    // Alternating the order spreads any drift of the machine over both.
    if (run % 2 === 0) {
      hostTimes.push(host());
      engineTimes.push(engine());
    } else {
      engineTimes.push(engine());
      hostTimes.push(host());
    }
  }
  const hostMedian = median(hostTimes) / 1000;
  const engineMedian = median(engineTimes) / 1000;
  const ratio = hostMedian / engineMedian;
  report(
    `cold start to first paint, median of ${START_RUNS}`,
    `tevarion ${hostMedian.toFixed(3)} s, bare engine (MiniBrowser, file://) ${engineMedian.toFixed(3)} s, ratio ${ratio.toFixed(2)}×`,
    "≤ 1.0 s and ≤ 1.3×",
    hostMedian <= 1.0 && ratio <= 1.3,
  );
  console.log(
    `  runs (ms): tevarion ${hostTimes.map((t) => t.toFixed(0)).join(" ")}; engine ${engineTimes.map((t) => t.toFixed(0)).join(" ")}`,
  );
}

async function idleMemory() {
  const home = freshHome();
  const MiB = (kib) => (kib / 1024).toFixed(1);
  const host = firstPaint(BIN, [], home, ["--hold-ms", "5000"]);
  const engine = firstPaint(MINIBROWSER, ["--full-screen", EXPORT_URL], freshHome(), ["--hold-ms", "5000"]);
  const ratio = host.private_kib / engine.private_kib;
  report(
    "private memory of the host process, 5 s after the first paint, beside MiniBrowser's own process",
    `tevarion ${MiB(host.private_kib)} MiB private, MiniBrowser ${MiB(engine.private_kib)} MiB private, ratio ${ratio.toFixed(2)}× ` +
      `(VmRSS ${MiB(host.rss_kib)} / ${MiB(engine.rss_kib)} MiB, Pss ${MiB(host.pss_kib)} / ${MiB(engine.pss_kib)} MiB; ` +
      `tevarion's web processes ${MiB(host.others_rss_kib)} MiB apart)`,
    "≤ 60 MiB and ≤ 1.2× MiniBrowser",
    host.private_kib <= 60 * 1024 && ratio <= 1.2,
  );
}

await commandRoundTrip();
await coldStart();
await idleMemory();
