// Closing the window with nothing pending: from the window manager's close
// (Alt+F4) to the process gone, with the workspace open so the page takes
// part in the close as it does in use.

import { execFileSync } from "node:child_process";

import { APP_ORIGIN, enterWorkspace, isRunning, launchApp, waitFor, windowGeometry } from "../tests/e2e/desktop/harness.mjs";

const RUNS = Number(process.env.CLOSE_RUNS ?? 5);
const BUDGET_MS = 300;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

async function closeOnce() {
  const app = await launchApp();
  try {
    await app.driver.get(`${APP_ORIGIN}/`);
    await enterWorkspace(app);
    await waitFor(() => app.driver.executeScript(() => Boolean(window.__TEVARION_TEST_HOOKS__?.registerPendingWrite)), {
      what: "the page's close handling",
    });
    const { id } = await windowGeometry(app);
    execFileSync("xdotool", ["windowactivate", "--sync", id]);
    const start = performance.now();
    execFileSync("xdotool", ["key", "--clearmodifiers", "alt+F4"]);
    await waitFor(() => !isRunning(app.pid), { timeout: 15_000, interval: 2, what: "the app to exit" });
    return performance.now() - start;
  } finally {
    await app.quit();
  }
}

const times = [];
for (let run = 0; run < RUNS; run++) times.push(await closeOnce());
const med = median(times);
const worst = Math.max(...times);
console.log(
  `close with nothing pending, Alt+F4 to process gone, ${RUNS} runs: median ${med.toFixed(0)} ms, worst ${worst.toFixed(0)} ms   ` +
    `[budget: ≤ ${BUDGET_MS} ms] ${med <= BUDGET_MS ? "ok" : "OVER BUDGET"}`,
);
