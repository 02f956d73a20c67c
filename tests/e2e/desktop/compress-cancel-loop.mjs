// Not part of the suite: compress, cancel, compress again, many times over in
// the real window, to show that no compression is left hanging. The cancel
// lands at a different point each round (while the engine starts, while it
// reads the file, while it encodes). Stops at the first round that does not
// end and says at which stage it stood.
//
//   TEVARION_BIN=build-test/tevarion tests/e2e/desktop/desktop-session.sh \
//     node tests/e2e/desktop/compress-cancel-loop.mjs [rounds]
import { execFileSync, spawnSync } from "node:child_process";
import { mkdirSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { By } from "selenium-webdriver";

import { startFakeVideoEngineCdn } from "../../fakes/video-engine-cdn.mjs";
import { APP_ORIGIN, appWindows, clickXpath, enterWorkspace, freshHome, launchApp, screenshotDir, waitFor, waitForText } from "./harness.mjs";
import { button, chooseClip, compressionStage, makeClip, openVideoMode, recordNotices, waitForNotice } from "./video-clips.mjs";

const rounds = Number(process.argv[2] ?? 30);
// A compression of the small clip takes seconds; this is a hang, not a slow machine.
const ROUND_TIMEOUT_MS = 180_000;
// A round as a whole, in case a driver command itself never returns.
const ROUND_LIMIT_MS = 240_000;
const CANCEL_POINTS = ["at once", "while reading", "while encoding"];

const home = freshHome();
mkdirSync(join(home.root, "clips"), { recursive: true });
const cdn = await startFakeVideoEngineCdn();
cdn.serve("/recording.mp4", makeClip(join(home.root, "clips", "recording.mp4"), "1920x1080", 2), "video/mp4");
cdn.serve("/small.mp4", makeClip(join(home.root, "clips", "small.mp4"), "640x360", 1), "video/mp4");
const app = await launchApp({ home, vendorUrls: { videoEngineCdn: cdn.origin } });
const { driver } = app;
const working = async () => (await driver.findElements(By.css("[data-slot=compression-progress]"))).length > 0;

async function runRound(progress, point) {
  const doing = (step) => {
    progress.step = step;
  };
  doing("choosing the large clip");
  await chooseClip(driver, `${cdn.origin}/recording.mp4`, "recording.mp4");
  doing("clicking Compress");
  await clickXpath(driver, button("Compress"), "Compress");
  doing(`waiting to cancel ${point}`);
  if (point === "while reading") await waitFor(async () => (await compressionStage(driver))?.startsWith("Reading file"), { timeout: 60_000, what: "the reading stage" });
  if (point === "while encoding") await waitFor(async () => /^Compressing\.\.\. \d+%$/.test((await compressionStage(driver)) ?? ""), { timeout: 60_000, what: "encoding progress" });
  // The stage may have moved on, or the run ended, since it was seen.
  progress.stageAtCancel = await compressionStage(driver);
  doing("clicking Cancel");
  if (await working()) await clickXpath(driver, button("Cancel"), "Cancel");
  doing("waiting for the cancel");
  await waitFor(async () => !(await working()), { timeout: 30_000, what: "the cancelled compression to stop" });

  doing("choosing the small clip");
  await chooseClip(driver, `${cdn.origin}/small.mp4`, "small.mp4");
  doing("clicking Compress again");
  await recordNotices(driver);
  await clickXpath(driver, button("Compress"), "Compress");
  doing("waiting for the second compression");
  try {
    await waitForText(driver, "Not saved yet. Download it before closing the app.", { timeout: ROUND_TIMEOUT_MS });
  } catch (error) {
    throw new Error(`the second compression did not end; the tool showed "${await compressionStage(driver)}"`, { cause: error });
  }
  // Its notice slides in with the result, maybe over Clear.
  doing("waiting for the result's notice");
  await waitForNotice(driver, '"small.mp4" compressed: ');
  doing("clearing");
  // Notices stay while the pointer rests on them, and with quick rounds they
  // pile up over the tool's buttons: the pointer goes to the page's heading.
  await driver.actions().move({ origin: await driver.findElement(By.css("h1")) }).perform();
  await clickXpath(driver, button("Clear"), "Clear", { timeout: 30_000 });
  await waitForText(driver, "Compress large screen recordings for bug reports and uploads.");
}

// The main thread's stack of each web process of the app, when gdb is there:
// a driver command that never returns means the page itself stopped.
function webProcessStacks(pid) {
  const children = (parent) =>
    readdirSync(`/proc/${parent}/task`).flatMap((task) => readFileSync(`/proc/${parent}/task/${task}/children`, "utf8").split(" ").filter(Boolean));
  const all = [];
  const walk = (parent) => {
    for (const child of children(parent)) {
      all.push(child);
      walk(child);
    }
  };
  walk(pid);
  return all
    .filter((child) => readFileSync(`/proc/${child}/comm`, "utf8").startsWith("WebKitWebProces"))
    .map((child) => {
      const gdb = spawnSync("gdb", ["-p", child, "-batch", "-ex", "thread apply 1 bt 40"], { encoding: "utf8", timeout: 60_000 });
      return `web process ${child}:\n${gdb.stdout ?? ""}`;
    })
    .join("\n");
}

let failed = false;
try {
  await driver.get(`${APP_ORIGIN}/tools`);
  await enterWorkspace(app);
  await openVideoMode(driver);
  await clickXpath(driver, button("Download engine (30.85 MB)"), "Download engine");
  await clickXpath(driver, button("Yes, download"), "Yes, download");
  await waitForText(driver, "Drop a video or click to browse", { timeout: 60_000 });

  for (let round = 1; round <= rounds; round++) {
    const started = Date.now();
    const point = CANCEL_POINTS[(round - 1) % CANCEL_POINTS.length];
    const progress = { step: "starting" };
    let timer;
    const limit = new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`round ${round} (cancel ${point}) stuck for ${ROUND_LIMIT_MS / 1000} s at: ${progress.step}`)), ROUND_LIMIT_MS);
    });
    try {
      await Promise.race([runRound(progress, point), limit]);
    } catch (error) {
      // X's own copy of the window: the driver may be what is stuck.
      const [window] = appWindows(app.pid);
      const shot = join(screenshotDir(), `compress-cancel-loop-${round}.png`);
      if (window) execFileSync("import", ["-window", window.id, `png:${shot}`]);
      console.error(webProcessStacks(app.pid));
      throw new Error(`${error.message}. Screenshot: ${shot}`, { cause: error });
    } finally {
      clearTimeout(timer);
    }
    console.log(`round ${round}: cancelled ${point} (${progress.stageAtCancel ?? "already done"}), then compressed in ${((Date.now() - started) / 1000).toFixed(1)} s`);
  }
  console.log(`${rounds} rounds, no hang`);
} catch (error) {
  failed = true;
  console.error(error);
} finally {
  await app.quit();
  await cdn.close();
}
process.exit(failed ? 1 : 0);
