// What the video compressor's desktop tests and its compress/cancel loop share:
// clips made with the system's ffmpeg and the steps to put one in the tool.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { By } from "selenium-webdriver";

import { clickXpath, showToolList, waitFor } from "./harness.mjs";

export const button = (text) => `//button[normalize-space()='${text}']`;

export function makeClip(path, size, seconds) {
  execFileSync("ffmpeg", [
    "-v", "error", "-y",
    "-f", "lavfi", "-i", `testsrc2=size=${size}:rate=25`,
    "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000",
    "-t", String(seconds), "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path,
  ]); // prettier-ignore
  return readFileSync(path);
}

// Puts a clip served by the fake into the video drop zone's file picker.
export async function chooseClip(driver, address, name) {
  await driver.executeAsyncScript(
    async (url, fileName, done) => {
      const blob = await (await fetch(url)).blob();
      const input = document.querySelector('input[type=file][aria-label="Drop a video or click to browse"]');
      const transfer = new DataTransfer();
      transfer.items.add(new File([blob], fileName, { type: "video/mp4" }));
      input.files = transfer.files;
      input.dispatchEvent(new Event("change", { bubbles: true }));
      done();
    },
    address,
    name,
  );
  await waitFor(async () => (await driver.findElements(By.css('video[aria-label="Chosen video"]'))).length > 0, { what: "the chosen clip's player" });
}

export async function openVideoMode(driver) {
  await showToolList(driver);
  await clickXpath(driver, "//*[@data-slot='tool-row'][@data-tool-id='media-compressor']", "the Media Compressor");
  await clickXpath(driver, button("Video"), "the Video mode");
}

// The compression's stage line as the tool shows it, or null when none runs.
export const compressionStage = (driver) =>
  driver.executeScript(() => document.querySelector("[data-slot=compression-progress] p")?.textContent ?? null);

// Keeps the text of every notice shown from now on. A success notice lasts
// 3 s, which polls of a loaded page, each reading the whole page's text, can
// miss from start to end; the observer sees each one the moment it is added.
export const recordNotices = (driver) =>
  driver.executeScript(() => {
    window.__noticesSeen?.observer.disconnect();
    const seen = [];
    const note = () => {
      for (const { textContent } of document.querySelectorAll("[data-sonner-toast]")) if (!seen.includes(textContent)) seen.push(textContent);
    };
    const observer = new MutationObserver(note);
    observer.observe(document.body, { childList: true, subtree: true, characterData: true });
    window.__noticesSeen = { seen, observer };
  });

// Waits until a notice holding `text` was shown since recordNotices.
export const waitForNotice = (driver, text, { timeout } = {}) =>
  waitFor(() => driver.executeScript((wanted) => window.__noticesSeen.seen.some((shown) => shown.includes(wanted)), text), {
    timeout,
    what: `the notice "${text}"`,
  });
