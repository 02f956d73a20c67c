// 200 native_http_request calls sent together from the page to a loopback
// server that answers each after 50 ms (one after the other they would take
// 10 s). Prints the total time and the longest stall of the host's main
// thread meanwhile, probed by a stream of small commands, each of which passes
// through that thread. A probe's round trip also waits for the page to handle
// the replies ahead of it, so it bounds the main thread's stall from above;
// the page thread's own longest timer gap is printed beside it.
// bench/run.sh runs this inside a throwaway desktop.

import { createServer } from "node:http";

import { launchApp, waitForText } from "../tests/e2e/desktop/harness.mjs";

const CALLS = Number(process.env.HTTP_BENCH_CALLS ?? 200);
const SERVER_DELAY_MS = 50;
// What a user still feels as an instant response.
const STALL_BUDGET_MS = 100;

const server = createServer((request, response) => {
  request.resume();
  request.on("end", () =>
    setTimeout(() => {
      response.writeHead(200, { "Content-Type": "application/json" });
      response.end(JSON.stringify({ id: request.url, ok: true }));
    }, SERVER_DELAY_MS),
  );
});
server.maxConnections = CALLS * 2;
await new Promise((resolve) => server.listen(0, "127.0.0.1", CALLS, resolve));
const url = `http://127.0.0.1:${server.address().port}`;

const app = await launchApp();
try {
  await waitForText(app.driver, "Tevarion");
  await app.driver.manage().setTimeouts({ script: 120_000 });
  const result = await app.driver.executeAsyncScript(function (url, CALLS) {
    const done = arguments[arguments.length - 1];
    const invoke = window.__TEVARION__.invoke;
    const probeOnce = async () => {
      const start = performance.now();
      await invoke("no_such_command").catch(() => {});
      return performance.now() - start;
    };
    // Probes one after the other until `until` settles; the longest wins.
    const probe = async (until) => {
      let settled = false;
      until.finally(() => (settled = true));
      const times = [];
      while (!settled) times.push(await probeOnce());
      times.sort((a, b) => a - b);
      return { longest: times.at(-1) ?? 0, median: times[times.length >> 1] ?? 0, count: times.length };
    };
    // The page's own thread: the longest gap between 1 ms timer ticks.
    const timerGaps = (until) => {
      let last = performance.now();
      let longest = 0;
      const timer = setInterval(() => {
        const now = performance.now();
        longest = Math.max(longest, now - last);
        last = now;
      }, 1);
      return until.finally(() => clearInterval(timer)).then(() => longest, () => longest);
    };
    (async () => {
      for (let i = 0; i < 50; i++) await probeOnce();
      const idleWindow = new Promise((resolve) => setTimeout(resolve, 1000));
      const idle = await probe(idleWindow);

      const start = performance.now();
      const calls = Promise.all(
        Array.from({ length: CALLS }, (_, i) =>
          invoke("native_http_request", { url: `${url}/item/${i}`, method: "GET", headers: {} })),
      );
      const [replies, busy, gap] = await Promise.all([calls, probe(calls), timerGaps(calls)]);
      const total = performance.now() - start;
      const bad = replies.filter((r, i) => r.status !== 200 || JSON.parse(r.body).id !== `/item/${i}`);
      done({ total, idle, busy, gap, bad: bad.length });
    })().catch((error) => done({ error: String(error) }));
  }, url, CALLS);
  if (result.error) throw new Error(result.error);
  if (result.bad) throw new Error(`${result.bad} of ${CALLS} replies were wrong`);
  const ok = result.busy.longest <= STALL_BUDGET_MS;
  console.log(
    `HTTP bridge, ${CALLS} concurrent native_http_request calls (server answers each after ${SERVER_DELAY_MS} ms): ` +
      `total ${result.total.toFixed(0)} ms; host main thread longest stall ${result.busy.longest.toFixed(1)} ms ` +
      `(median ${result.busy.median.toFixed(2)} ms over ${result.busy.count} probes; at rest longest ` +
      `${result.idle.longest.toFixed(1)} ms, median ${result.idle.median.toFixed(2)} ms); page thread longest timer gap ` +
      `${result.gap.toFixed(1)} ms   [aim: main thread stall ≤ ${STALL_BUDGET_MS} ms] ${ok ? "ok" : "OVER AIM"}`,
  );
} finally {
  await app.quit();
  server.close();
}
