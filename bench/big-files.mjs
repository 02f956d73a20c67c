// Big files through the pages that take them, the way a user gives them:
// a 50 MB and a 100 MB file picked into an Evidence case, a 100 MB file
// dropped on it from another window, and a 6000 × 6000 PNG padded to 150 MB
// made by the image test data tool and then saved. Each line gives the work's
// time and the longest gap between the page's frames meanwhile. bench/run.sh
// runs this inside a throwaway desktop.

import { execFileSync } from "node:child_process";
import { rmSync, statSync } from "node:fs";
import { join } from "node:path";
import { setTimeout as delay } from "node:timers/promises";
// bench/ has no packages of its own: the tests folder's driver library.
import { By } from "../tests/node_modules/selenium-webdriver/index.js";
import { APP_ORIGIN, appWindows, dragFromSource, enterWorkspace, freshHome, launchApp, saveThroughDialog, startDragSource, waitFor, windowGeometry } from "../tests/e2e/desktop/harness.mjs";
import { reportStall, startFrameWatch, stopFrameWatch } from "./frame-watch.mjs";

const EVIDENCE_SIZES_MB = (process.env.BIG_FILE_SIZES_MB ?? "50,100").split(",").map(Number);
const DROP_SIZE_MB = Number(process.env.BIG_FILE_DROP_MB ?? "100");
const IMAGE_SIDE = 6000;
const IMAGE_TARGET_MB = 150;

const home = freshHome();
const savePath = join(home.root, "bench-image.png");
home.env.TEVARION_TEST_SAVE_PATH = savePath;
const app = await launchApp({ home });
const { driver } = app;

// Toasts of earlier steps are marked, not removed: React owns those nodes.
const toastShown = (text) =>
  driver.executeScript((wanted) => {
    const fresh = [...document.querySelectorAll("[data-sonner-toast]:not([data-bench-seen])")];
    const found = fresh.some((shown) => shown.textContent.includes(wanted));
    if (found) for (const shown of fresh) shown.setAttribute("data-bench-seen", "");
    return found;
  }, text);

try {
  await driver.manage().setTimeouts({ script: 600_000 });
  await enterWorkspace(app);
  // The same watch with nothing to do: on a busy machine a gap of this size
  // below is the machine's, not the page's.
  await startFrameWatch(driver);
  await delay(3_000);
  const rest = await stopFrameWatch(driver);
  console.log(`big files, page at rest for 3 s: longest frame gap ${rest.worst.toFixed(0)} ms`);

  // Evidence: one case, given files by a drop and through its own file input.
  const time = new Date().toISOString();
  await driver.executeAsyncScript(
    (record, done) => window.__TEVARION_STORAGE__.provider.saveEvidenceCase(record).then(() => done(), done),
    { id: "bench-case", name: "Screen recordings", notes: "", pinned: false, createdAt: time, updatedAt: time, deletedAt: null },
  );
  await driver.get(`${APP_ORIGIN}/evidence?case=bench-case`);
  const picker = await waitFor(async () => (await driver.findElements(By.css('input[type=file][aria-label="Files to add"]')))[0], {
    timeout: 20_000,
    what: "the case's file input",
  });

  // A file dropped from a file manager: a real drag from another window onto
  // the case's files, which the host hands to the page. First, since a drop
  // after a file picked through WebDriver never lands.
  const dropped = join(home.root, `dropped-${DROP_SIZE_MB}mb.bin`);
  execFileSync("sh", ["-c", `head -c ${DROP_SIZE_MB * 1024 * 1024} /dev/urandom > '${dropped}'`]);
  const window = await windowGeometry(app);
  const zone = await driver.executeScript(() => {
    const target = document.querySelector('[data-slot="evidence-drop-zone"]');
    target.scrollIntoView({ block: "center" });
    const rect = target.getBoundingClientRect();
    return { x: rect.left + rect.width / 2, y: rect.top + Math.min(rect.height / 2, 60) };
  });
  const source = await startDragSource([dropped]);
  try {
    await dragFromSource(Math.round(window.x + zone.x), Math.round(window.y + zone.y), { beforeRelease: () => startFrameWatch(driver) });
    await waitFor(() => toastShown("Added 1 file."), { timeout: 120_000, interval: 100, what: `the dropped ${DROP_SIZE_MB} MB file to be added` });
    reportStall(`evidence, drop a ${DROP_SIZE_MB} MB file`, await stopFrameWatch(driver));
  } finally {
    source.kill();
    rmSync(dropped);
  }

  for (const mb of EVIDENCE_SIZES_MB) {
    const file = join(home.root, `recording-${mb}mb.bin`);
    execFileSync("sh", ["-c", `head -c ${mb * 1024 * 1024} /dev/urandom > '${file}'`]);
    await startFrameWatch(driver);
    await picker.sendKeys(file);
    await waitFor(() => toastShown("Added 1 file."), { timeout: 300_000, interval: 100, what: `the ${mb} MB file to be added` });
    reportStall(`evidence, add a ${mb} MB file`, await stopFrameWatch(driver));
    rmSync(file);
  }

  // The image tool: generate, then Download to the test save path.
  await driver.get(`${APP_ORIGIN}/tools`);
  await waitFor(
    () =>
      driver.executeScript(() => {
        document.querySelector("[data-tool-id='image-test-data']")?.click();
        return document.getElementById("tool-panel-title")?.textContent === "Image Test Data Generator";
      }),
    { timeout: 20_000, what: "the image test data tool" },
  );
  await driver.executeScript(
    (side, mb) => {
      const labelled = (text) => document.getElementById([...document.querySelectorAll("label")].find((label) => label.textContent === text).htmlFor);
      const setValue = (element, value) => {
        const prototype = element instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
        Object.getOwnPropertyDescriptor(prototype, "value").set.call(element, value);
        element.dispatchEvent(new Event(element instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }));
      };
      setValue(labelled("Width (px)"), String(side));
      setValue(labelled("Height (px)"), String(side));
      setValue(labelled("Format"), "png");
      setValue(labelled("Target file size (optional)"), String(mb));
      setValue(document.querySelector("select[aria-label='Target size unit']"), "MB");
    },
    IMAGE_SIDE,
    IMAGE_TARGET_MB,
  );
  await new Promise((resolve) => setTimeout(resolve, 300));
  // Scripts run as functions: the page's content security policy allows no eval.
  const clickButton = (text) =>
    driver.executeScript((wanted) => [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === wanted).click(), text);
  await startFrameWatch(driver);
  await clickButton("Generate");
  await waitFor(
    () =>
      driver.executeScript((mb) => {
        const shown = document.querySelector("[data-slot=test-image-size]")?.textContent === `${mb.toFixed(2)} MB`;
        const idle = [...document.querySelectorAll("button")].some((b) => b.textContent.trim() === "Generate");
        return shown && idle && document.querySelector("img[alt='Generated test image preview']")?.complete === true;
      }, IMAGE_TARGET_MB),
    { timeout: 300_000, interval: 100, what: "the generated image" },
  );
  reportStall(`image test data, ${IMAGE_SIDE} × ${IMAGE_SIDE} PNG padded to ${IMAGE_TARGET_MB} MB, generate`, await stopFrameWatch(driver));
  rmSync(savePath, { force: true });
  await startFrameWatch(driver);
  await clickButton("Download");
  const bytes = IMAGE_TARGET_MB * 1024 * 1024;
  const saved = () => (statSync(savePath, { throwIfNoEntry: false })?.size ?? 0) === bytes;
  // A build without the test hooks asks where to save, as it asks a user.
  const asked = await waitFor(() => saved() || (appWindows(app.pid).some((window) => window.title === "Save File") && "asked"), {
    timeout: 300_000,
    interval: 100,
    what: "the save dialog or the saved image",
  });
  if (asked === "asked") await saveThroughDialog(app, savePath);
  await waitFor(saved, {
    timeout: 300_000,
    interval: 100,
    what: "the image to be saved",
  });
  reportStall(`image test data, save the ${IMAGE_TARGET_MB} MB PNG`, await stopFrameWatch(driver));
} finally {
  await app.quit();
}
