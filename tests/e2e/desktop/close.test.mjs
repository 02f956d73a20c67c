import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By } from "selenium-webdriver";

import { startFakeVideoEngineCdn } from "../../fakes/video-engine-cdn.mjs";
import { loginCase, loginSuite } from "./fixtures.mjs";
import {
  APP_ORIGIN,
  clickXpath,
  enterWorkspace,
  freshHome,
  invoke,
  isRunning,
  launchApp,
  launchUndriven,
  screenshotDir,
  store,
  storeSuite,
  waitFor,
  waitForText,
  windowGeometry,
} from "./harness.mjs";

const DB = "sqlite:tevarion.db";
const button = (text) => `//button[normalize-space()='${text}']`;

// Raises the window and waits until it has the focus (`windowactivate --sync`
// can wait for good when the window manager is slow to answer).
async function activate(id) {
  execFileSync("xdotool", ["windowactivate", id], { timeout: 10_000 });
  await waitFor(() => spawnSync("xdotool", ["getactivewindow"], { encoding: "utf8", timeout: 5_000 }).stdout.trim() === id, {
    what: `window ${id} to have the focus`,
  });
}

// Alt+F4 through the window manager, which sends the window WM_DELETE_WINDOW
// (xdotool's windowclose would destroy it instead).
async function closeByWindowManager(app) {
  const { id } = await windowGeometry(app);
  await activate(id);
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

// A view driven by WebDriver never asks before unloading (the engine leaves
// the page as if the user had confirmed), so this app runs undriven and the
// page is reached through the inspector. The engine asks only once the user
// has touched the page: one real click does that.
describe("closing with an unsaved compressed video", () => {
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
    app = await launchUndriven({ home, vendorUrls: { videoEngineCdn: cdn.origin } });
  });
  after(async () => {
    await app?.kill();
    await cdn?.close();
  });

  // Clicks the first element at `xpath` once it is there and enabled.
  const click = (xpath, what, timeout = 10_000) =>
    waitFor(
      () =>
        app.evaluate(`(() => {
          const found = document.evaluate(${JSON.stringify(xpath)}, document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue;
          if (!found || found.disabled) return false;
          found.click();
          return true;
        })()`),
      { timeout, what: `${what} to be there to click` },
    );
  const pageShows = (text) => app.evaluate(`document.body.innerText.includes(${JSON.stringify(text)})`);
  const showing = (text, timeout) => waitFor(() => pageShows(text), { timeout, what: `the text "${text}" on the page` });

  // The engine's confirmation is drawn inside the view, centred, in the GTK
  // theme's own grey over the dimmed page: a row of pixels across the middle
  // of its box, all of that grey, tells it is there.
  const PROMPT_GREY = [246, 245, 244];
  function promptShown(id) {
    // `import` on a window that is gone waits for a click to pick one.
    if (!isRunning(app.pid)) return false;
    // Now and then `import` stalls on this server: that look tells nothing (null).
    const capture = spawnSync("import", ["-window", id, "-crop", "200x1+300+290", "+repage", "-depth", "8", "rgb:-"], { timeout: 3_000 });
    if (capture.status !== 0 || capture.stdout.length !== 600) return null;
    return capture.stdout.every((value, index) => value === PROMPT_GREY[index % 3]);
  }

  test("asks before the result is lost; staying keeps the app, leaving closes it", async () => {
    await app.evaluate(`location.href = ${JSON.stringify(`${APP_ORIGIN}/tools`)}; true`);
    await waitFor(() => app.evaluate("location.pathname.startsWith('/tools') && document.readyState === 'complete'"), { what: "the Toolbox page" });
    await click("//button[contains(., 'Launch Workspace')]", "Launch Workspace", 20_000);
    await click("//*[@data-slot='tool-row'][@data-tool-id='media-compressor']", "the Media Compressor");
    await click(button("Video"), "the Video mode");
    await click(button("Download engine (30.85 MB)"), "Download engine");
    await click(button("Yes, download"), "Yes, download");
    await showing("Drop a video or click to browse", 60_000);
    await app.evaluate(`(async () => {
      const blob = await (await fetch(${JSON.stringify(`${cdn.origin}/small.mp4`)})).blob();
      const input = document.querySelector('input[type=file][aria-label="Drop a video or click to browse"]');
      const transfer = new DataTransfer();
      transfer.items.add(new File([blob], "clip.mp4", { type: "video/mp4" }));
      input.files = transfer.files;
      input.dispatchEvent(new Event("change", { bubbles: true }));
      return true;
    })()`);
    await click(button("Compress"), "Compress");
    await showing("Not saved yet. Download it before closing the app.", 200_000);

    const { id, x, y } = await windowGeometry(app);
    const note = await app.evaluate(`(() => {
      const note = [...document.querySelectorAll("p")].find((element) => element.textContent.startsWith("Not saved yet."));
      note.scrollIntoView({ block: "center" });
      const box = note.getBoundingClientRect();
      return { left: box.left + 4, top: box.top + box.height / 2 };
    })()`);
    await activate(id);
    execFileSync("xdotool", ["mousemove", String(Math.round(x + note.left)), String(Math.round(y + note.top)), "click", "1"]);
    await waitFor(() => app.evaluate("navigator.userActivation.hasBeenActive"), { what: "the page to take the click as the user's" });

    await closeByWindowManager(app);
    await waitFor(() => !isRunning(app.pid) || promptShown(id), { timeout: 30_000, what: "the confirmation" });
    assert.equal(isRunning(app.pid), true, "the app closed without asking");
    execFileSync("import", ["-window", id, `png:${join(screenshotDir(), "close-asks.png")}`], { timeout: 10_000 });
    // Escape is "Stay on Page".
    execFileSync("xdotool", ["key", "--clearmodifiers", "Escape"]);
    await waitFor(() => promptShown(id) === false, { timeout: 30_000, what: "the confirmation to go" });
    assert.equal(await pageShows("Not saved yet."), true);
    assert.equal(isRunning(app.pid), true);

    await closeByWindowManager(app);
    await waitFor(() => !isRunning(app.pid) || promptShown(id), { timeout: 30_000, what: "the confirmation, again" });
    assert.equal(isRunning(app.pid), true, "the app closed without asking");
    // Return is "Leave Page", the default.
    execFileSync("xdotool", ["key", "--clearmodifiers", "Return"]);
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
    await store(app, "saveEvidenceCase", record);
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
    await activate(id);
    // "n" opens New Article.
    execFileSync("xdotool", ["key", "--clearmodifiers", "n"]);
    await clickXpath(app.driver, "//button[normalize-space(.)='Bug Investigation' or @aria-label='Bug Investigation']", "the template");
    await waitFor(async () => (await app.driver.findElements(By.css("[role='dialog']"))).length === 0, { what: "the dialog to close" });
    await typeThenClose(await field("textarea[aria-label='Content']", "the article's content"), "\nTyped just before closing");
    const articles = await select("SELECT data FROM knowledge_articles");
    assert.ok(articles.some((article) => article.content.includes("Typed just before closing")), JSON.stringify(articles.map((a) => a.title)));
  });

  test("a run result's notes", async () => {
    const suite = loginSuite("suite-close", [loginCase("TC-001", "Wrong password is refused")]);
    await storeSuite(app, suite);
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
