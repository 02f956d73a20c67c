// A 200 MiB file of each kind generated through the File Generator's own
// controls, in the real window. Prints, per kind, the total time and the
// longest gap between the page's 1 ms timer ticks meanwhile (a busy page
// thread shows as a long gap), after the same gap measured at rest.
// bench/run.sh runs this inside a throwaway desktop.

import { APP_ORIGIN, launchApp, waitFor } from "../tests/e2e/desktop/harness.mjs";

const STALL_BUDGET_MS = 100;
const SIZE_MB = 200;
const KINDS = (process.env.FILE_BENCH_TYPES ?? "txt,csv,json,xml,pdf,docx,xlsx,zip,png").split(",");

const app = await launchApp();
try {
  const { driver } = app;
  await driver.get(`${APP_ORIGIN}/tools`);
  // Through the page's own elements: this folder has no WebDriver client of its own.
  await waitFor(
    () =>
      driver.executeScript(() => {
        const launch = [...document.querySelectorAll("button")].find((button) => button.textContent.trim() === "Launch Workspace");
        launch?.click();
        const row = document.querySelector("[data-tool-id='file-generator']");
        row?.click();
        return document.getElementById("tool-panel-title")?.textContent === "File Generator";
      }),
    { timeout: 20_000, what: "the File Generator" },
  );
  await driver.manage().setTimeouts({ script: 600_000 });
  // The same timer with nothing to do: on a busy machine its own gaps show
  // how much of a stall is the machine rather than the page.
  const idle = await driver.executeAsyncScript(function () {
    const done = arguments[arguments.length - 1];
    let longest = 0;
    let last = performance.now();
    const timer = setInterval(() => {
      const now = performance.now();
      longest = Math.max(longest, now - last);
      last = now;
    }, 1);
    setTimeout(() => {
      clearInterval(timer);
      done(longest);
    }, 3_000);
  });
  console.log(`file generator, page at rest for 3 s: longest timer gap ${idle.toFixed(1)} ms`);

  for (const kind of KINDS) {
    const result = await driver.executeAsyncScript(
      function (kind, sizeMb) {
        const done = arguments[arguments.length - 1];
        const byText = (text) => [...document.querySelectorAll("button")].find((button) => button.textContent.trim() === text);
        const setValue = (element, value) => {
          const prototype = element instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
          Object.getOwnPropertyDescriptor(prototype, "value").set.call(element, value);
          element.dispatchEvent(new Event(element instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }));
        };
        const labelled = (text) => document.getElementById([...document.querySelectorAll("label")].find((label) => label.textContent === text).htmlFor);
        (async () => {
          setValue(labelled("File type"), kind);
          byText("Custom").click();
          await new Promise((resolve) => setTimeout(resolve, 50));
          setValue(document.querySelector("input[aria-label='Custom size']"), String(sizeMb));
          setValue(document.querySelector("select[aria-label='Custom size unit']"), "MB");
          await new Promise((resolve) => setTimeout(resolve, 200));
          const expected = `${kind}_${sizeMb.toFixed(2)}mb.${kind}`;
          let longest = 0;
          let last = performance.now();
          const timer = setInterval(() => {
            const now = performance.now();
            longest = Math.max(longest, now - last);
            last = now;
          }, 1);
          const start = performance.now();
          byText("Generate File").click();
          await new Promise((resolve, reject) => {
            const poll = setInterval(() => {
              const alert = document.querySelector("[role=alert]");
              if (alert) {
                clearInterval(poll);
                reject(new Error(alert.textContent));
              }
              const card = document.querySelector("[data-slot=generated-file]");
              if (card && card.textContent.includes(expected) && byText("Generate File")) {
                clearInterval(poll);
                resolve();
              }
            }, 5);
          });
          const total = performance.now() - start;
          clearInterval(timer);
          done({ total, longest, size: document.querySelector("[data-slot=file-size]").textContent });
        })().catch((error) => done({ error: String(error && error.message ? error.message : error) }));
      },
      kind,
      SIZE_MB,
    );
    if (result.error) throw new Error(`${kind}: ${result.error}`);
    const ok = result.longest <= STALL_BUDGET_MS;
    console.log(
      `file generator, ${kind.toUpperCase()} of ${SIZE_MB} MiB (${result.size}): total ${(result.total / 1000).toFixed(2)} s, ` +
        `longest page stall ${result.longest.toFixed(1)} ms   [budget: stall ≤ ${STALL_BUDGET_MS} ms] ${ok ? "ok" : "OVER BUDGET"}`,
    );
  }
} finally {
  await app.quit();
}
