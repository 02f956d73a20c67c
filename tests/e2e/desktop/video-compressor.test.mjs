import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, rmSync, statSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By } from "selenium-webdriver";

import { startFakeVideoEngineCdn } from "../../fakes/video-engine-cdn.mjs";
import { APP_ORIGIN, clickXpath, enterWorkspace, freshHome, launchApp, screenshot, screenshotDir, waitFor, waitForText } from "./harness.mjs";
import { button, chooseClip, compressionStage, makeClip, openVideoMode, recordNotices, waitForNotice } from "./video-clips.mjs";

// The engine runs single-threaded WebAssembly: a 2 s 1080p clip takes seconds
// here, far longer on a slow or loaded machine. Still within the runner's 300 s per file.
const ENCODE_TIMEOUT_MS = 200_000;

function probe(path) {
  const out = execFileSync("ffprobe", ["-v", "error", "-show_entries", "stream=codec_type,codec_name,width,height", "-of", "json", path]);
  return JSON.parse(out.toString()).streams;
}

// The order of the file's top-level MP4 boxes.
function topLevelBoxes(bytes) {
  const names = [];
  for (let at = 0; at + 8 <= bytes.length; ) {
    let size = bytes.readUInt32BE(at);
    if (size === 1) size = Number(bytes.readBigUInt64BE(at + 8));
    names.push(bytes.toString("latin1", at + 4, at + 8));
    if (size < 8) break;
    at += size;
  }
  return names;
}

// Samples the tool's progress bar from now until it goes away.
const recordProgress = (driver) =>
  driver.executeScript(() => {
    const seen = (window.__progressSeen = []);
    const timer = setInterval(() => {
      const bar = document.querySelector('[role=progressbar][aria-label="Compression progress"]');
      if (bar) seen.push(Number(bar.getAttribute("aria-valuenow")));
      else if (seen.length > 0) clearInterval(timer);
    }, 20);
  });
const progressSeen = (driver) => driver.executeScript(() => window.__progressSeen);

function assertShowedProgress(seen) {
  assert.ok(seen.length > 0 && seen.every((percent) => Number.isInteger(percent) && percent >= 0 && percent <= 100), JSON.stringify(seen));
  assert.ok(seen.some((percent) => percent > 0), "no progress above 0 was shown");
}

// Client-side navigation, so the page (and its session) stays.
const goTo = (driver, href) => driver.executeScript((target) => document.querySelector(`nav a[href="${target}"], a[href="${target}"]`).click(), href);

// Waits for the compression of `fileName` to end. A failure or a stop ends the
// wait at once with the tool's own words; a compression that never ends says
// at which stage it stood. An earlier clip's notice may still be on the screen.
// Notices are recorded (recordNotices) from before the click on Compress.
async function waitForResult(app, fileName) {
  const ended = [`Failed to compress "${fileName}"`, `Compression of "${fileName}" was cancelled.`];
  let failure;
  try {
    await waitFor(
      async () => {
        const text = await app.driver.findElement(By.css("body")).getText();
        failure = text.split("\n").find((line) => ended.some((start) => line.startsWith(start)));
        return failure !== undefined || text.includes("Not saved yet. Download it before closing the app.");
      },
      { timeout: ENCODE_TIMEOUT_MS, what: "the compression to end" },
    );
    if (failure) throw new Error(failure);
  } catch (error) {
    if (failure) throw error;
    const stage = await compressionStage(app.driver);
    await screenshot(app, join(screenshotDir(), "video-not-compressed.png"));
    throw new Error(`the compression did not end; the tool showed "${stage}"`, { cause: error });
  }
  // Its notice comes with the result and slides in over the window's corner:
  // a click aimed while it moves may land on it.
  await waitForNotice(app.driver, `"${fileName}" compressed: `);
}

// Saves the result through the tool's Download button, into the test save path.
async function saveResult(app, savePath) {
  const { driver } = app;
  rmSync(savePath, { force: true });
  // Notices stay while the pointer rests on them (it does after the click on
  // Compress), and may lie over Download: the pointer goes to the heading.
  await driver.actions().move({ origin: await driver.findElement(By.css("h1")) }).perform();
  await clickXpath(driver, button("Download"), "Download");
  // The warning goes once the file is written, however long that takes here.
  await waitFor(async () => (await driver.findElements(By.xpath("//*[contains(., 'Not saved yet.')]"))).length === 0, {
    timeout: 60_000,
    what: "the unsaved warning to go",
  });
  assert.ok(statSync(savePath).size > 0, "the saved video is empty");
  return readFileSync(savePath);
}

describe("video compression in the desktop window", () => {
  let app;
  let cdn;
  let savePath;

  before(async () => {
    const home = freshHome();
    mkdirSync(join(home.root, "chosen"), { recursive: true });
    savePath = join(home.root, "chosen", "saved.mp4");
    home.env.TEVARION_TEST_SAVE_PATH = savePath;
    cdn = await startFakeVideoEngineCdn();
    cdn.serve("/recording.mp4", makeClip(join(home.root, "recording.mp4"), "1920x1080", 2), "video/mp4");
    cdn.serve("/small.mp4", makeClip(join(home.root, "small.mp4"), "640x360", 1), "video/mp4");
    app = await launchApp({ home, vendorUrls: { videoEngineCdn: cdn.origin } });
    await app.driver.get(`${APP_ORIGIN}/tools`);
    await enterWorkspace(app);
  });
  after(async () => {
    await app?.quit();
    await cdn?.close();
  });

  test("downloads the verified engine once and compresses a 1080p recording to 720p H.264/AAC", async () => {
    const { driver } = app;
    await openVideoMode(driver);
    await waitForText(driver, "Compression engine required");
    await screenshot(app, join(screenshotDir(), "video-engine-required.png"));
    await clickXpath(driver, button("Download engine (30.85 MB)"), "Download engine");
    await clickXpath(driver, button("Yes, download"), "Yes, download");
    await waitForText(driver, "Drop a video or click to browse", { timeout: 60_000 });
    assert.equal(cdn.fileRequests(), 2);

    await chooseClip(driver, `${cdn.origin}/recording.mp4`, "Screen Recording.MOV");
    await clickXpath(driver, button("Balanced"), "Balanced");
    await recordProgress(driver);
    await recordNotices(driver);
    await clickXpath(driver, button("Compress"), "Compress");
    await waitForText(driver, "Feel free to switch tools or browse elsewhere.");
    await waitForResult(app, "Screen Recording.MOV");
    await waitFor(async () => driver.executeScript(() => document.querySelector('video[aria-label="Compressed video"]')?.readyState >= 1), {
      what: "the result's player to load",
    });
    await driver.executeScript(() => document.querySelector("[data-slot=compression-summary]").scrollIntoView({ block: "start" }));
    await screenshot(app, join(screenshotDir(), "video-compressed.png"));
    assertShowedProgress(await progressSeen(driver));

    const saved = await saveResult(app, savePath);
    const streams = probe(savePath);
    assert.deepEqual(
      streams.map(({ codec_type, codec_name, width, height }) => [codec_type, codec_name, width ?? null, height ?? null]),
      [
        ["video", "h264", 1280, 720],
        ["audio", "aac", null, null],
      ],
    );
    const boxes = topLevelBoxes(saved);
    assert.ok(boxes.indexOf("moov") >= 0 && boxes.indexOf("moov") < boxes.indexOf("mdat"), boxes.join(" "));
  });

  test("after a reload the engine comes from the cache; a cancel from the banner elsewhere, then a fresh engine compresses again", async () => {
    const { driver } = app;
    await driver.navigate().refresh();
    await enterWorkspace(app);
    await openVideoMode(driver);
    await waitForText(driver, "Drop a video or click to browse", { timeout: 30_000 });

    await chooseClip(driver, `${cdn.origin}/recording.mp4`, "recording.mp4");
    await clickXpath(driver, button("Compress"), "Compress");
    await waitForText(driver, "Compressing...", { timeout: 60_000 });
    await driver.executeScript(() => document.querySelector("[data-slot=compression-progress]").scrollIntoView({ block: "center" }));
    await screenshot(app, join(screenshotDir(), "video-compressing.png"));
    await goTo(driver, "/kanban");
    await waitForText(driver, "Compressing video...");
    await screenshot(app, join(screenshotDir(), "video-banner.png"));
    // Away from the tool the notice alone says so, for 4 s.
    await recordNotices(driver);
    await clickXpath(driver, "//button[@aria-label='Cancel compression']", "Cancel compression");
    await waitForNotice(driver, 'Compression of "recording.mp4" was cancelled.');
    await waitFor(async () => (await driver.findElements(By.css("[data-slot=video-compression-banner]"))).length === 0, { what: "the banner to go" });

    await goTo(driver, "/tools");
    await openVideoMode(driver);
    await waitForText(driver, "Drop a video or click to browse");
    await chooseClip(driver, `${cdn.origin}/small.mp4`, "small.mp4");
    await recordProgress(driver);
    await recordNotices(driver);
    await clickXpath(driver, button("Compress"), "Compress");
    await waitForResult(app, "small.mp4");
    // The second compression of the page shows its own progress too.
    assertShowedProgress(await progressSeen(driver));
    await saveResult(app, savePath);
    // Narrower than the level's cap: the width stays.
    assert.deepEqual(
      probe(savePath).filter((stream) => stream.codec_type === "video").map(({ width, height }) => [width, height]),
      [[640, 360]],
    );
    // Nothing was downloaded again since the first test.
    assert.equal(cdn.fileRequests(), 2);
  });
});
