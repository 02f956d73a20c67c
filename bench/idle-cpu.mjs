// CPU at rest: the desktop executable on its launch screen, then in the shell
// with the connection indicator connected to a local (fake) Ollama, each left
// alone for 10 s once its entrance animations have ended and the start-up
// work has died down (5 s more). The figure is the
// CPU time (utime + stime from /proc/<pid>/stat) of the host process and of
// its web process over that time, as a share of one core. bench/run.sh runs
// this inside a throwaway desktop.

import { setTimeout as delay } from "node:timers/promises";

import { startFakeOllamaTags } from "../tests/fakes/model-lists.mjs";
import { APP_ORIGIN, invoke, launchApp, useLocalOllama, waitFor, waitForText } from "../tests/e2e/desktop/harness.mjs";
import { appProcesses, cpuTicks, TICKS_PER_SECOND } from "./processes.mjs";

const DB = "sqlite:tevarion.db";
const WINDOW_MS = Number(process.env.IDLE_WINDOW_MS ?? 10_000);
const SETTLE_MS = Number(process.env.IDLE_SETTLE_MS ?? 5_000);
const BUDGET_PERCENT = 1;

// Waits until the page runs no animation (finite ones end by themselves);
// null when one is still running after 15 s, that is, an endless one.
async function settled(app) {
  const start = Date.now();
  try {
    await waitFor(
      () => app.driver.executeScript(() => document.getAnimations().every((animation) => animation.playState !== "running")),
      { timeout: 15_000, interval: 200, what: "the page's animations to end" },
    );
  } catch {
    return null;
  }
  const waited = (Date.now() - start) / 1000;
  // Then the tail of the start-up: the engine's collection of the garbage the
  // page load left, the last frame reaching the window.
  await delay(SETTLE_MS);
  return waited;
}

async function measure(app, name) {
  const waited = await settled(app);
  const pids = appProcesses(app);
  const before = { host: cpuTicks(pids.host), web: cpuTicks(pids.web) };
  const start = process.hrtime.bigint();
  await delay(WINDOW_MS);
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  const share = (key) => ((cpuTicks(pids[key]) - before[key]) / TICKS_PER_SECOND / seconds) * 100;
  const host = share("host");
  const web = share("web");
  const ok = host < BUDGET_PERCENT && web < BUDGET_PERCENT;
  console.log(
    `CPU at rest, ${name}, ${seconds.toFixed(1)} s ` +
      (waited === null ? "(an animation never ended): " : `(animations ended after ${waited.toFixed(1)} s, then ${SETTLE_MS / 1000} s more): `) +
      `host ${host.toFixed(2)} %, web process ${web.toFixed(2)} % of one core   ` +
      `[budget: < ${BUDGET_PERCENT} % each] ${ok ? "ok" : "OVER BUDGET"}`,
  );
}

const ollama = await startFakeOllamaTags({ models: ["llama3.1:latest"] });
const app = await launchApp();
try {
  await waitForText(app.driver, "Launch Workspace");
  await measure(app, "launch screen");

  await app.driver.executeScript(() =>
    [...document.querySelectorAll("button")].find((button) => button.textContent.includes("Launch Workspace")).click(),
  );
  // The shell's first storage call creates the schema; then the settings row
  // points the local provider at the fake and the page is loaded again.
  await useLocalOllama(app.driver, ollama.origin, "llama3.1:latest");
  await app.driver.get(`${APP_ORIGIN}/`);
  await waitFor(
    () => app.driver.executeScript(() => document.querySelector("[data-slot=connection-indicator]")?.textContent === "Ollama · Connected"),
    { timeout: 20_000, what: "the indicator to connect to the fake Ollama" },
  );
  await measure(app, "shell with the indicator connected");
} finally {
  await app.quit();
  await ollama.close();
}
