// Closing the window with nothing pending: from the window manager's close
// (Alt+F4) to the process gone, with the workspace open so the page takes
// part in the close as it does in use.

import { execFileSync, spawnSync } from "node:child_process";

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
    // CLOSE_ON_LAUNCH=1: the launch screen, where no page listens, for comparison.
    if (process.env.CLOSE_ON_LAUNCH) await waitFor(() => app.driver.executeScript(() => document.readyState === "complete"), { what: "the page" });
    else {
      await enterWorkspace(app);
      // The page has told the host it holds nothing, as it has long before a user closes.
      // A release build has no hooks to say so: there a second's wait stands in.
      const hooks = await app.driver.executeScript(() => window.__TEVARION_TEST_HOOKS__ !== undefined);
      if (hooks)
        await waitFor(() => app.driver.executeScript(() => Boolean(window.__TEVARION_TEST_HOOKS__?.pendingTold)), {
          what: "the page's close handling",
        });
      else await new Promise((resolve) => setTimeout(resolve, 1_000));
    }
    const { id } = await windowGeometry(app);
    execFileSync("xdotool", ["windowactivate", "--sync", id]);
    const start = performance.now();
    execFileSync("xdotool", ["key", "--clearmodifiers", "alt+F4"]);
    const shown = () => spawnSync("xdotool", ["search", "--onlyvisible", "--pid", String(app.pid), "--name", "."]).stdout.length > 0;
    await waitFor(() => !shown(), { timeout: 15_000, interval: 1, what: "the window to go" });
    const windowGone = performance.now() - start;
    await waitFor(() => !isRunning(app.pid), { timeout: 15_000, interval: 2, what: "the app to exit" });
    return { windowGone, processGone: performance.now() - start };
  } finally {
    await app.quit();
  }
}

const runs = [];
for (let run = 0; run < RUNS; run++) runs.push(await closeOnce());
for (const key of ["windowGone", "processGone"]) {
  const times = runs.map((run) => run[key]);
  const med = median(times);
  console.log(
    `close with nothing pending, Alt+F4 to ${key === "windowGone" ? "window" : "process"} gone, ${RUNS} runs: ` +
      `median ${med.toFixed(0)} ms, worst ${Math.max(...times).toFixed(0)} ms   [budget: ≤ ${BUDGET_MS} ms] ${med <= BUDGET_MS ? "ok" : "OVER BUDGET"}`,
  );
}
