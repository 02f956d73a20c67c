import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By, until } from "selenium-webdriver";

import { startFakeVideoEngineCdn } from "../../fakes/video-engine-cdn.mjs";
import {
  APP_ORIGIN,
  clickXpath,
  enterWorkspace,
  freshHome,
  invoke,
  isRunning,
  launchApp,
  screenshotDir,
  showToolList,
  waitFor,
  waitForText,
  windowGeometry,
} from "./harness.mjs";

const DB = "sqlite:tevarion.db";
const button = (text) => `//button[normalize-space()='${text}']`;

// Alt+F4 through the window manager, which sends the window WM_DELETE_WINDOW
// (xdotool's windowclose would destroy it instead).
async function closeByWindowManager(app) {
  const { id } = await windowGeometry(app);
  execFileSync("xdotool", ["windowactivate", "--sync", id]);
  execFileSync("xdotool", ["key", "--clearmodifiers", "alt+F4"]);
}

const waitForExit = (app, what = "the app to exit") => waitFor(() => !isRunning(app.pid), { timeout: 15_000, what });

// A write the page holds back for `delayMs` before it sends it, as an editor's
// debounce does, registered where every editor registers its flush.
function holdPendingWrite(driver, text, delayMs = 500) {
  return driver.executeScript(
    (db, value, delay) => {
      const bridge = window.__TEVARION__;
      window.__TEVARION_TEST_HOOKS__.registerPendingWrite(async () => {
        await new Promise((resolve) => setTimeout(resolve, delay));
        await bridge.invoke("plugin:sql|load", { db });
        await bridge.invoke("plugin:sql|execute", { db, query: "CREATE TABLE IF NOT EXISTS close_probe (text TEXT)", values: [] });
        await bridge.invoke("plugin:sql|execute", { db, query: "INSERT INTO close_probe (text) VALUES ($1)", values: [value] });
      });
    },
    DB,
    text,
    delayMs,
  );
}

async function storedTexts(driver) {
  await invoke(driver, "plugin:sql|load", { db: DB });
  const rows = await invoke(driver, "plugin:sql|select", { db: DB, query: "SELECT text FROM close_probe", values: [] });
  assert.equal(rows.ok, true, rows.message);
  return rows.value.map((row) => row.text);
}

async function openWorkspace(home, path = "/") {
  const app = await launchApp({ home });
  await app.driver.get(`${APP_ORIGIN}${path}`);
  await enterWorkspace(app);
  await waitFor(() => app.driver.executeScript(() => Boolean(window.__TEVARION_TEST_HOOKS__?.registerPendingWrite)), {
    what: "the page's close handling",
  });
  return app;
}

describe("closing the window writes what the page still holds", () => {
  const home = freshHome();
  let app;
  after(async () => app?.quit());

  test("a close by the window manager waits for the pending write", async () => {
    app = await openWorkspace(home);
    await holdPendingWrite(app.driver, "by the window manager");
    await closeByWindowManager(app);
    await waitForExit(app);
    await app.quit();

    app = await openWorkspace(home);
    assert.deepEqual(await storedTexts(app.driver), ["by the window manager"]);
  });

  test("the title bar's Close does the same", async () => {
    await holdPendingWrite(app.driver, "by the title bar");
    await clickXpath(app.driver, "//button[@aria-label='Close']", "the title bar's Close");
    await waitForExit(app);
    await app.quit();

    app = await openWorkspace(home);
    assert.deepEqual(await storedTexts(app.driver), ["by the window manager", "by the title bar"]);
  });

  test("a write that never finishes holds the close only for a while", async () => {
    await app.driver.executeScript(() => window.__TEVARION_TEST_HOOKS__.registerPendingWrite(() => new Promise(() => {})));
    await closeByWindowManager(app);
    await waitForExit(app, "the app to give up waiting and exit");
  });
});

// Skipped: a view driven by WebDriver never asks before unloading; the engine
// leaves the page as if the user had confirmed (MiniBrowser under a WebDriver
// session closes on Ctrl+W without asking too, and asks when not driven).
// Checking the prompt needs the app launched without the driver.
describe("closing with an unsaved compressed video", { skip: "a WebDriver-driven view never asks before unloading" }, () => {
  let app;
  let cdn;
  before(async () => {
    const home = freshHome();
    cdn = await startFakeVideoEngineCdn();
    mkdirSync(join(home.root, "clips"), { recursive: true });
    const clip = join(home.root, "clips", "small.mp4");
    execFileSync("ffmpeg", [
      "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25",
      "-t", "1", "-c:v", "libx264", "-pix_fmt", "yuv420p", clip,
    ]); // prettier-ignore
    cdn.serve("/small.mp4", readFileSync(clip), "video/mp4");
    app = await launchApp({ home, vendorUrls: { videoEngineCdn: cdn.origin } });
    await app.driver.get(`${APP_ORIGIN}/tools`);
    await enterWorkspace(app);
  });
  after(async () => {
    await app?.quit();
    await cdn?.close();
  });

  test("asks before the result is lost; staying keeps the app, leaving closes it", async () => {
    const { driver } = app;
    await showToolList(driver);
    await clickXpath(driver, "//*[@data-slot='tool-row'][@data-tool-id='media-compressor']", "the Media Compressor");
    await clickXpath(driver, button("Video"), "the Video mode");
    await clickXpath(driver, button("Download engine (30.85 MB)"), "Download engine");
    await clickXpath(driver, button("Yes, download"), "Yes, download");
    await waitForText(driver, "Drop a video or click to browse", { timeout: 60_000 });
    await driver.executeAsyncScript(async (url, done) => {
      const blob = await (await fetch(url)).blob();
      const input = document.querySelector('input[type=file][aria-label="Drop a video or click to browse"]');
      const transfer = new DataTransfer();
      transfer.items.add(new File([blob], "clip.mp4", { type: "video/mp4" }));
      input.files = transfer.files;
      input.dispatchEvent(new Event("change", { bubbles: true }));
      done();
    }, `${cdn.origin}/small.mp4`);
    await clickXpath(driver, button("Compress"), "Compress");
    await waitForText(driver, "Not saved yet. Download it before closing the app.", { timeout: 200_000 });

    await closeByWindowManager(app);
    const prompt = await driver.wait(until.alertIsPresent(), 10_000);
    const { id } = await windowGeometry(app);
    execFileSync("import", ["-window", id, `png:${join(screenshotDir(), "close-asks.png")}`]);
    await prompt.dismiss();
    // The page is still there and answers.
    assert.equal(await driver.executeScript(() => document.body.innerText.includes("Not saved yet.")), true);
    assert.equal(isRunning(app.pid), true);

    await closeByWindowManager(app);
    await (await driver.wait(until.alertIsPresent(), 10_000)).accept();
    await waitForExit(app);
  });
});

// The editors' own autosaves, closed by the window manager right after the
// typing (well inside their debounce).
describe("closing right after typing in an editor keeps the text", () => {
  const home = freshHome();
  let app;
  after(async () => app?.quit());

  const select = async (query) => {
    const rows = await invoke(app.driver, "plugin:sql|select", { db: DB, query, values: [] });
    assert.equal(rows.ok, true, rows.message);
    return rows.value.map((row) => JSON.parse(row.data));
  };
  const field = (css, what) => waitFor(async () => (await app.driver.findElements(By.css(css)))[0], { what });

  async function typeThenClose(element, text) {
    await element.sendKeys(text);
    await closeByWindowManager(app);
    await waitForExit(app);
    await app.quit();
    app = await openWorkspace(home);
  }

  test("an Evidence case's notes", async () => {
    app = await openWorkspace(home);
    const time = new Date().toISOString();
    const record = { id: "close-case", name: "Checkout", notes: "", pinned: false, createdAt: time, updatedAt: time, deletedAt: null };
    const stored = await app.driver.executeAsyncScript(
      (evidenceCase, done) => window.__TEVARION_STORAGE__.provider.saveEvidenceCase(evidenceCase).then(() => done(true), (error) => done(String(error))),
      record,
    );
    assert.equal(stored, true);
    await app.driver.get(`${APP_ORIGIN}/evidence?case=close-case`);
    await clickXpath(app.driver, "//*[@role='tab'][normalize-space(.)='Notes']", "the Notes tab");
    await typeThenClose(await field("[aria-label=Notes][contenteditable]", "the notes editor"), "Typed just before closing");
    const [saved] = await select("SELECT data FROM evidence_cases");
    assert.match(saved.notes, /Typed just before closing/);
  });

  test("a Knowledge article", async () => {
    await app.driver.get(`${APP_ORIGIN}/knowledge`);
    await field("nav[aria-label='Knowledge navigation']", "the knowledge navigation");
    const { id } = await windowGeometry(app);
    execFileSync("xdotool", ["windowactivate", "--sync", id]);
    // "n" opens New Article.
    execFileSync("xdotool", ["key", "--clearmodifiers", "n"]);
    await clickXpath(app.driver, "//button[normalize-space(.)='Bug Investigation' or @aria-label='Bug Investigation']", "the template");
    await waitFor(async () => (await app.driver.findElements(By.css("[role='dialog']"))).length === 0, { what: "the dialog to close" });
    await typeThenClose(await field("textarea[aria-label='Content']", "the article's content"), "\nTyped just before closing");
    const articles = await select("SELECT data FROM knowledge_articles");
    assert.ok(articles.some((article) => article.content.includes("Typed just before closing")), JSON.stringify(articles.map((a) => a.title)));
  });

  test("a run result's notes", async () => {
    const suite = {
      id: "suite-close",
      featureName: "Login",
      module: "Account",
      provider: "ollama",
      createdAt: new Date().toISOString(),
      input: { featureName: "Login", module: "Account", userStory: "", acceptanceCriteria: "", testingCategories: ["Functional"] },
      testCases: [
        {
          id: "TC-001", title: "Wrong password is refused", objective: "", feature: "Login", module: "Account", requirementReference: "",
          category: "Functional", priority: "High", severity: "Major", preconditions: "", testData: "", steps: ["Sign in"],
          expectedResults: "Refused", automationCandidate: false, notes: "",
        },
      ],
    }; // prettier-ignore
    const saved = await app.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const storage = window.__TEVARION_STORAGE__;
       storage.provider.saveTestSuite(arguments[0]).then(() => storage.reloadTestSuites()).then(() => done(true), (error) => done(String(error)));`,
      suite,
    );
    assert.equal(saved, true);
    await app.driver.get(`${APP_ORIGIN}/executor?suite=${suite.id}`);
    await clickXpath(app.driver, button("Start Run"), "Start Run");
    await waitForText(app.driver, "Complete Run");
    await waitFor(async () => (await app.driver.findElements(By.css("[role=dialog]"))).length === 0, { what: "the dialog to go" });
    await clickXpath(app.driver, "//*[@role='tab'][starts-with(normalize-space(.), 'Notes')]", "the Notes tab");
    const notes = await waitFor(async () => (await app.driver.findElements(By.xpath("//label[starts-with(normalize-space(.), 'Notes')]//textarea")))[0], {
      what: "the result's notes",
    });
    await typeThenClose(notes, "Typed just before closing");
    const [run] = await select("SELECT data FROM execution_runs");
    assert.equal(run.results["TC-001"]?.notes, "Typed just before closing");
  });
});
