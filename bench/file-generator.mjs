// A 200 MiB file of each kind generated through the File Generator's own
// controls, in the real window. Prints, per kind, the total time and the
// longest gap between the page's frames meanwhile (a busy page thread shows
// as a long gap), after the same gap measured at rest.
// bench/run.sh runs this inside a throwaway desktop.

import { setTimeout as delay } from "node:timers/promises";
import { APP_ORIGIN, launchApp, waitFor } from "../tests/e2e/desktop/harness.mjs";
import { reportStall, startFrameWatch, stopFrameWatch, timedInPage } from "./frame-watch.mjs";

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
  // The same watch with nothing to do: on a busy machine its own gaps show
  // how much of a stall is the machine rather than the page.
  await startFrameWatch(driver);
  await delay(3_000);
  const rest = await stopFrameWatch(driver);
  console.log(`file generator, page at rest for 3 s: longest frame gap ${rest.worst.toFixed(0)} ms`);

  for (const kind of KINDS) {
    await driver.executeScript(
      (kind, sizeMb) => {
        const setValue = (element, value) => {
          const prototype = element instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
          Object.getOwnPropertyDescriptor(prototype, "value").set.call(element, value);
          element.dispatchEvent(new Event(element instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }));
        };
        const labelled = (text) => document.getElementById([...document.querySelectorAll("label")].find((label) => label.textContent === text).htmlFor);
        setValue(labelled("File type"), kind);
        [...document.querySelectorAll("button")].find((button) => button.textContent.trim() === "Custom").click();
        setTimeout(() => {
          setValue(document.querySelector("input[aria-label='Custom size']"), String(sizeMb));
          setValue(document.querySelector("select[aria-label='Custom size unit']"), "MB");
        }, 50);
      },
      kind,
      SIZE_MB,
    );
    await delay(300);
    const expected = JSON.stringify(`${kind}_${SIZE_MB.toFixed(2)}mb.${kind}`);
    const idle = `[...document.querySelectorAll("button")].some((button) => button.textContent.trim() === "Generate File")`;
    const result = await timedInPage(
      driver,
      `[...document.querySelectorAll("button")].find((button) => button.textContent.trim() === "Generate File").click();`,
      `document.querySelector("[role=alert]") !== null || ((document.querySelector("[data-slot=generated-file]")?.textContent ?? "").includes(${expected}) && ${idle})`,
      { limitMs: 600_000 },
    );
    const [size, failure] = await driver.executeScript(() => [
      document.querySelector("[data-slot=file-size]")?.textContent,
      document.querySelector("[role=alert]")?.textContent,
    ]);
    if (failure) throw new Error(`${kind}: ${failure}`);
    reportStall(`file generator, ${kind.toUpperCase()} of ${SIZE_MB} MiB (${size})`, result);
  }
} finally {
  await app.quit();
}
