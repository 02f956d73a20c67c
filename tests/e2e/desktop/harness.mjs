// Helpers for the desktop end-to-end tests: start the real executable under
// WebKitWebDriver, talk to its page, and look at its X window.
//
// Screenshots: `await screenshot(app, "/some/dir/page.png")` saves a PNG of the
// app's window exactly as the X server shows it (toasts, menus and dialogs
// included), after the page's last change has been painted. Every new page is
// checked this way at the default 800x600 size; look at the files afterwards.
// `screenshotDir()` is the folder the tests keep them in. `pageScreenshot(driver)`
// is WebKitWebDriver's own screenshot (base64 PNG of the page alone), which on
// its own would never return on a page at rest (see there).
//
// WebKitWebDriver starts the app with its own environment, so the app's HOME
// and XDG folders are whatever the driver had. Every launch therefore gets a
// WebKitWebDriver of its own, started with that home's environment; that also
// makes the driver's only child the app, which is how quit() finds the process
// to wait for.

import assert from "node:assert/strict";
import { spawn, spawnSync, execFileSync } from "node:child_process";
import { chmodSync, mkdtempSync, mkdirSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { setTimeout as delay } from "node:timers/promises";
import { Builder, By, Capabilities } from "selenium-webdriver";
import WebSocket from "ws";

export const APP_ORIGIN = "tevarion://localhost";
export const APP_ID = "com.tevarion.app";

const DRIVER = process.env.WEBKIT_WEBDRIVER ?? "WebKitWebDriver";

export function appBinary() {
  const binary = process.env.TEVARION_BIN;
  if (!binary) throw new Error("TEVARION_BIN is not set: run the tests through tests/e2e/desktop/run.sh");
  return binary;
}

// Polls `probe` until it returns something truthy; throws `what` on timeout.
export async function waitFor(probe, { timeout = 10_000, interval = 50, what = "condition" } = {}) {
  const deadline = Date.now() + timeout;
  let lastError;
  for (;;) {
    try {
      const value = await probe();
      if (value) return value;
    } catch (error) {
      lastError = error;
    }
    if (Date.now() > deadline) {
      const cause = lastError ? `: ${lastError.message}` : "";
      throw new Error(`timed out after ${timeout} ms waiting for ${what}${cause}`);
    }
    await delay(interval);
  }
}

const homes = [];
process.on("exit", () => {
  for (const root of homes) rmSync(root, { recursive: true, force: true });
});

// A fresh HOME with its own XDG folders, removed when the test process ends.
export function freshHome() {
  const root = mkdtempSync(join(tmpdir(), "home-"));
  homes.push(root);
  const dirs = {
    HOME: join(root, "home"),
    XDG_CONFIG_HOME: join(root, "config"),
    XDG_DATA_HOME: join(root, "data"),
    XDG_CACHE_HOME: join(root, "cache"),
    XDG_RUNTIME_DIR: join(root, "runtime"),
  };
  for (const dir of Object.values(dirs)) mkdirSync(dir, { recursive: true });
  chmodSync(dirs.XDG_RUNTIME_DIR, 0o700);
  return {
    root,
    env: { ...process.env, ...dirs },
    configDir: join(dirs.XDG_CONFIG_HOME, APP_ID),
    dataDir: join(dirs.XDG_DATA_HOME, APP_ID),
  };
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function exited(child) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((resolve) => child.once("exit", () => resolve()));
}

const drivers = new Set();
process.on("exit", () => {
  for (const child of drivers) child.kill("SIGKILL");
});

async function startDriver(env) {
  for (let attempt = 0; ; attempt++) {
    const port = await freePort();
    const child = spawn(DRIVER, [`--port=${port}`], { env, stdio: ["ignore", "ignore", "pipe"] });
    let stderr = "";
    child.stderr.on("data", (chunk) => (stderr += chunk));
    child.stderrText = () => stderr.trim();
    drivers.add(child);
    child.once("exit", () => drivers.delete(child));
    const url = `http://127.0.0.1:${port}`;
    const ready = await waitFor(
      async () => {
        if (child.exitCode !== null || child.signalCode !== null) return "exited";
        const response = await fetch(`${url}/status`, { signal: AbortSignal.timeout(1_000) });
        return response.ok && "ready";
      },
      { timeout: 10_000, interval: 20, what: `WebKitWebDriver on port ${port}` },
    );
    if (ready === "ready") return { child, url };
    // Another process took the port between our probe and the driver's bind.
    if (attempt >= 3) throw new Error(`WebKitWebDriver did not start: ${stderr.trim()}`);
  }
}

const SESSION_TIMEOUT_MS = 30_000;

function withTimeout(promise, ms, makeError) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(makeError()), ms);
  });
  promise.catch(() => {});
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

// The process state letter from /proc, or null once the process is gone.
function processState(pid) {
  try {
    // The command name may hold spaces and parentheses; fields follow the last ")".
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    return stat.slice(stat.lastIndexOf(")") + 2).split(" ")[0];
  } catch {
    return null;
  }
}

function childrenOf(pid) {
  let tasks;
  try {
    tasks = readdirSync(`/proc/${pid}/task`);
  } catch {
    return [];
  }
  return tasks.flatMap((task) => {
    try {
      return readFileSync(`/proc/${pid}/task/${task}/children`, "utf8").split(" ").filter(Boolean).map(Number);
    } catch {
      return [];
    }
  });
}

export function isRunning(pid) {
  const state = processState(pid);
  return state !== null && state !== "Z" && state !== "X";
}

// Starts the app with `--automation` under a WebKitWebDriver of its own and
// opens a session on it. Returns { driver, pid, home, quit, stderrText }.
// `vendorUrls` ({ anthropic: fake.origin, ... }) points the pages' vendor
// addresses at loopback fakes (a hook of test builds only).
export async function launchApp({ home = freshHome(), args = [], vendorUrls } = {}) {
  const env = vendorUrls ? { ...home.env, TEVARION_TEST_VENDOR_URLS: JSON.stringify(vendorUrls) } : home.env;
  const { child, url } = await startDriver(env);
  const capabilities = new Capabilities();
  capabilities.set("browserName", "tevarion");
  capabilities.set("webkitgtk:browserOptions", { binary: appBinary(), args: ["--automation", ...args] });
  let driver;
  try {
    driver = await withTimeout(
      new Builder().usingServer(url).withCapabilities(capabilities).build(),
      SESSION_TIMEOUT_MS,
      // The driver waits forever for an app that exited at start-up.
      () => new Error(`no WebDriver session within ${SESSION_TIMEOUT_MS} ms; did ${appBinary()} exit at start-up?` +
        (child.stderrText() ? `\nWebKitWebDriver said: ${child.stderrText()}` : "")),
    );
  } catch (error) {
    child.kill();
    await exited(child);
    throw error;
  }
  const [pid] = await waitFor(() => {
    const pids = childrenOf(child.pid);
    return pids.length > 0 && pids;
  }, { what: "the app process" });

  // Ending the session closes the view, which must end the app by itself.
  let quitting;
  const quit = () => (quitting ??= (async () => {
    try {
      await driver.quit();
      await waitFor(() => !isRunning(pid), { timeout: 15_000, what: `app process ${pid} to exit` });
    } finally {
      if (isRunning(pid)) process.kill(pid, "SIGKILL");
      child.kill();
      await exited(child);
    }
  })());
  // The app's stderr reaches the driver's.
  return { driver, pid, home, quit, stderrText: () => child.stderrText() };
}

// Calls a host command from the page. Resolves { ok: true, value } or
// { ok: false, name, message } with the rejection's error name and message.
export function invoke(driver, cmd, ...args) {
  return driver.executeAsyncScript(function () {
    const done = arguments[arguments.length - 1];
    const call = Array.prototype.slice.call(arguments, 0, arguments.length - 1);
    window.__TEVARION__.invoke.apply(window.__TEVARION__, call).then(
      (value) => done({ ok: true, value: value === undefined ? null : value }),
      (error) => done({ ok: false, name: error && error.name, message: error && error.message }),
    );
  }, cmd, ...args);
}

// The app's database, as the pages name it.
export const DB = "sqlite:tevarion.db";

// Runs one statement on the app's database ("select" gives the rows,
// "execute" [rowsAffected, lastInsertId]); a refusal fails the test.
export async function sql(app, command, query, values = []) {
  const result = await invoke(app.driver, `plugin:sql|${command}`, { db: DB, query, values });
  assert.ok(result.ok, `${command} failed: ${result.message}`);
  return result.value;
}

// Calls the page's storage provider, e.g. store(app, "saveTestSuite", suite);
// a rejection fails the test.
export async function store(app, method, record) {
  const result = await app.driver.executeAsyncScript(
    (name, value, done) =>
      window.__TEVARION_STORAGE__.provider[name](value).then(
        () => done({ ok: true }),
        (error) => done({ ok: false, message: String(error && error.message) }),
      ),
    method,
    record,
  );
  assert.ok(result.ok, `${method}: ${result.message}`);
}

// Saves a suite through the page's provider and reloads the suite store, so
// the open page lists it at once.
export async function storeSuite(app, suite) {
  await store(app, "saveTestSuite", suite);
  const result = await app.driver.executeAsyncScript((done) =>
    window.__TEVARION_STORAGE__.reloadTestSuites().then(
      () => done({ ok: true }),
      (error) => done({ ok: false, message: String(error && error.message) }),
    ),
  );
  assert.ok(result.ok, `reloadTestSuites: ${result.message}`);
}

// Points the local guest's model settings at a (fake) Ollama server. The
// shell's first storage call creates the schema, so this waits for it; the
// page reads the row at its next load.
export async function useLocalOllama(driver, host, model = "llama3.1") {
  const db = "sqlite:tevarion.db";
  await waitFor(async () => {
    const found = await invoke(driver, "plugin:sql|select", {
      db,
      query: "SELECT name FROM sqlite_master WHERE name = 'settings'",
      values: [],
    });
    return found.ok && found.value.length === 1;
  }, { what: "the settings table" });
  const settings = {
    activeProvider: "ollama",
    anthropic: { apiKey: "", model: "claude-opus-4-8" },
    openai: { apiKey: "", model: "gpt-4o" },
    gemini: { apiKey: "", model: "gemini-2.0-flash" },
    ollama: { host, model },
  };
  const written = await invoke(driver, "plugin:sql|execute", {
    db,
    query: "INSERT INTO settings (user_email, data) VALUES ($1, $2) ON CONFLICT(user_email) DO UPDATE SET data = excluded.data",
    values: ["local-guest", JSON.stringify(settings)],
  });
  if (!written.ok) throw new Error(`Couldn't write the settings row: ${written.message}`);
}

// Waits until `text` is part of the page's rendered (visible) text.
export async function waitForText(driver, text, { timeout = 10_000 } = {}) {
  await waitFor(
    async () => (await driver.findElement(By.css("body")).getText()).includes(text),
    { timeout, what: `the text "${text}" on the page` },
  );
}

function xdotool(...args) {
  return execFileSync("xdotool", args.map(String), { encoding: "utf8" }).trim();
}

function xprop(id, property) {
  return execFileSync("xprop", ["-id", id, property], { encoding: "utf8" }).trim();
}

// The app's top-level window as the X server and the window manager see it:
// { id, title, x, y, width, height, decorated, frameExtents }. `decorated` is
// false when the window asks for no decorations through _MOTIF_WM_HINTS.
export async function windowGeometry(app, { title = "Tevarion" } = {}) {
  const id = await waitFor(() => {
    const ids = appWindows(app.pid)
      .filter((window) => window.title === title)
      .map((window) => window.id);
    return ids.length === 1 && ids[0];
  }, { what: `one visible window titled "${title}"` });

  const shell = Object.fromEntries(
    xdotool("getwindowgeometry", "--shell", id)
      .split("\n")
      .map((line) => line.split("=")),
  );
  // e.g. "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x2, 0x0, 0x0, 0x0, 0x0": flags,
  // functions, decorations, ...; flag 0x2 says the decorations field counts.
  const motif = xprop(id, "_MOTIF_WM_HINTS");
  const hints = motif.includes("=") ? motif.split("=")[1].split(",").map((v) => Number(v.trim())) : [];
  const decorated = !(hints.length >= 3 && (hints[0] & 2) !== 0 && hints[2] === 0);
  // The window manager's own account of the frame it drew around the window.
  const extents = xprop(id, "_NET_FRAME_EXTENTS");
  const frameExtents = extents.includes("=")
    ? extents.split("=")[1].split(",").map((v) => Number(v.trim()))
    : null;
  return {
    id,
    title: xdotool("getwindowname", id),
    x: Number(shell.X),
    y: Number(shell.Y),
    width: Number(shell.WIDTH),
    height: Number(shell.HEIGHT),
    decorated,
    frameExtents,
  };
}

// Runs the executable directly (no driver), for start-up behaviour.
// Returns { status, signal, stdout, stderr }.
export function runDirect({ home = freshHome(), args = [], env = {}, unset = [], timeout = 30_000 } = {}) {
  const childEnv = { ...home.env, ...env };
  for (const name of unset) delete childEnv[name];
  const result = spawnSync(appBinary(), args, { env: childEnv, encoding: "utf8", timeout });
  if (result.error) throw result.error;
  return { status: result.status, signal: result.signal, stdout: result.stdout, stderr: result.stderr };
}

// Resolves once the page has painted its current state: two animation frames,
// then a moment for the window to take the frame from the web process.
async function painted(driver) {
  await driver.executeAsyncScript(function () {
    const done = arguments[arguments.length - 1];
    requestAnimationFrame(() => requestAnimationFrame(() => done()));
  });
  await delay(150);
}

// Where the tests keep their screenshots: $TEVARION_SCREENSHOTS, or a
// "screenshots" folder beside the executable under test (the build folder).
export function screenshotDir() {
  const dir = process.env.TEVARION_SCREENSHOTS ?? join(dirname(appBinary()), "screenshots");
  mkdirSync(dir, { recursive: true });
  return dir;
}

// Saves a PNG of the app's window as it is on the screen (ImageMagick's
// `import` reads the window's pixels from the X server). Returns the path.
export async function screenshot(app, path) {
  const { id } = await windowGeometry(app);
  await painted(app.driver);
  mkdirSync(dirname(path), { recursive: true });
  execFileSync("import", ["-window", id, `png:${path}`]);
  return path;
}

// WebKitWebDriver's screenshot of the page, as base64 PNG. The driver answers
// only after the page's next repaint, and with the software renderer a page
// at rest never repaints, so a bare takeScreenshot() waits forever there. A
// corner pixel is repainted with a change of its colour by one level of 255
// each frame while the driver waits, which no eye sees.
export async function pageScreenshot(driver) {
  await driver.executeScript(function () {
    const pixel = document.createElement("div");
    pixel.setAttribute("data-screenshot-nudge", "");
    pixel.style.cssText = "position:fixed;left:0;top:0;width:1px;height:1px;pointer-events:none;z-index:2147483647";
    let odd = false;
    const tick = () => {
      if (!pixel.isConnected) return;
      odd = !odd;
      // The faintest colours there are (alpha 1 and 2 of 255): a smaller
      // alpha rounds to transparent, which is no change at all.
      pixel.style.background = odd ? "rgb(128 128 128 / 0.004)" : "rgb(128 128 128 / 0.008)";
      requestAnimationFrame(tick);
    };
    document.documentElement.appendChild(pixel);
    requestAnimationFrame(tick);
  });
  try {
    return await driver.takeScreenshot();
  } finally {
    await driver.executeScript(function () {
      for (const pixel of document.querySelectorAll("[data-screenshot-nudge]")) pixel.remove();
    });
  }
}

// Whether the page scrolls sideways (downwards, with `down`): the window, or
// the shell's box the pages scroll in.
export function pageOverflows(driver, { down = false } = {}) {
  return driver.executeScript(
    (down) =>
      [document.documentElement, document.querySelector("main")].some(
        (box) => box && (down ? box.scrollHeight > box.clientHeight : box.scrollWidth > box.clientWidth),
      ),
    down,
  );
}

// Past the launch screen, until the page's test hook on storage is there.
export async function enterWorkspace(app) {
  await waitFor(
    async () => {
      if (await app.driver.executeScript("return Boolean(window.__TEVARION_STORAGE__)")) return true;
      const [button] = await app.driver.findElements(By.xpath("//button[contains(., 'Launch Workspace')]"));
      await button?.click();
      return false;
    },
    { what: "the page's storage hook" },
  );
}

// Whether a click at the element's centre would reach it now: the centre is
// on the screen, nothing lies over it (a fixed bar, a closing dialog's
// backdrop, a notice) and nothing over it or around it is mid-animation. An
// element out of sight is brought to the middle of the screen for the next look.
function readyForClick(target) {
  const box = target.getBoundingClientRect();
  const [x, y] = [box.left + box.width / 2, box.top + box.height / 2];
  const hit = document.elementFromPoint(x, y);
  if (!hit || !(hit === target || target.contains(hit))) {
    target.scrollIntoView({ block: "center", inline: "center" });
    return false;
  }
  const overlaps = (element) => {
    const other = element.getBoundingClientRect();
    return other.left <= x && x <= other.right && other.top <= y && y <= other.bottom;
  };
  return !document.getAnimations().some((animation) => {
    const { target: animated } = animation.effect ?? {};
    const finite = animation.effect?.getComputedTiming().iterations !== Infinity;
    return finite && animation.playState === "running" && animated instanceof Element && overlaps(animated);
  });
}

// Clicks the element at `xpath` once: when it is shown, enabled and a click
// would reach it (see readyForClick).
export async function clickXpath(driver, xpath, what, { timeout = 10_000 } = {}) {
  const element = await waitFor(
    async () => {
      const [found] = await driver.findElements(By.xpath(xpath));
      if (!found || !(await found.isDisplayed()) || !(await found.isEnabled())) return false;
      return (await driver.executeScript(readyForClick, found)) && found;
    },
    { timeout, what: `${what} to be there to click` },
  );
  await element.click();
}

// Clicks the button with exactly this text (inside `scope`, an XPath, when given).
export const clickButton = (app, text, { scope = "", timeout } = {}) =>
  clickXpath(app.driver, `${scope}//button[normalize-space(.)='${text}']`, `the button "${text}"`, { timeout });

// The texts of the notices on the screen, oldest first.
export const toasts = (app) =>
  app.driver.executeScript(() => Array.from(document.querySelectorAll("[data-sonner-toast]"), (toast) => toast.textContent));

export async function waitForToast(app, text, { timeout = 20_000 } = {}) {
  await waitFor(async () => (await toasts(app)).some((shown) => shown.includes(text)), { timeout, what: `the toast "${text}"` });
}

// The app's visible windows that the window manager manages: [{ id, title }].
// GTK's tooltips and popups (a hover title on the page shows one) are
// override-redirect windows of the same process, titled with the program's
// name, which xdotool's case-blind --name matches as "Tevarion": they are left
// out. One that closes while it is looked at is left out too.
export function appWindows(pid) {
  const found = spawnSync("xdotool", ["search", "--onlyvisible", "--pid", String(pid), "--name", "."], { encoding: "utf8" });
  return found.stdout
    .split("\n")
    .filter(Boolean)
    .flatMap((id) => {
      const info = spawnSync("xwininfo", ["-id", id], { encoding: "utf8" });
      const name = spawnSync("xdotool", ["getwindowname", id], { encoding: "utf8" });
      if (info.status !== 0 || name.status !== 0 || /Override Redirect State: yes/.test(info.stdout)) return [];
      return [{ id, title: name.stdout.trim() }];
    });
}

// Presses keys in the focused window, as the user's keyboard would.
export const pressKeys = (...keys) => execFileSync("xdotool", ["key", "--clearmodifiers", ...keys]);

// Answers the real save dialog with `target`.
export async function saveThroughDialog(app, target) {
  const dialog = await waitFor(() => appWindows(app.pid).find((window) => window.title === "Save File"), { what: "the save dialog" });
  execFileSync("xdotool", ["windowactivate", "--sync", dialog.id]);
  pressKeys("ctrl+a");
  execFileSync("xdotool", ["type", "--delay", "5", target]);
  pressKeys("Return");
  // The location entry's completion popup can take the first Return.
  const closed = await waitFor(() => !appWindows(app.pid).some((window) => window.title === "Save File"), {
    timeout: 3_000,
    what: "the save dialog to close",
  }).catch(() => false);
  if (!closed) pressKeys("Return");
}

// A point inside the element, in screen coordinates (fx, fy: 0 to 1 across
// it). `view` is the window's geometry; the view fills the undecorated window.
export async function screenPoint(driver, view, css, fx = 0.5, fy = 0.5) {
  const box = await waitFor(
    () =>
      driver.executeScript((selector) => {
        const element = document.querySelector(selector);
        if (!element) return null;
        element.scrollIntoView({ block: "nearest" });
        const { left, top, width, height } = element.getBoundingClientRect();
        return { left, top, width, height };
      }, css),
    { what: `the element ${css}` },
  );
  return [Math.round(view.x + box.left + box.width * fx), Math.round(view.y + box.top + box.height * fy)];
}

// A real mouse click on the element.
export async function mouseClick(driver, view, css, { button = 1, fx = 0.5, fy = 0.5 } = {}) {
  const [x, y] = await screenPoint(driver, view, css, fx, fy);
  xdotool("mousemove", x, y);
  await delay(50);
  xdotool("click", button);
}

// A real drag: press, move in steps as a hand would, hover, let go.
export async function mouseDrag(driver, view, fromCss, toCss, { fromFx = 0.5, fy = 0.5 } = {}) {
  const [x0, y0] = await screenPoint(driver, view, fromCss, fromFx, 0.5);
  const [x1, y1] = await screenPoint(driver, view, toCss, 0.5, fy);
  xdotool("mousemove", x0, y0);
  await delay(50);
  xdotool("mousedown", 1);
  for (let step = 1; step <= 12; step++) {
    xdotool("mousemove", Math.round(x0 + ((x1 - x0) * step) / 12), Math.round(y0 + ((y1 - y0) * step) / 12));
    await delay(40);
  }
  await delay(250);
  xdotool("mouseup", 1);
  await delay(250);
}

// The stand-in file manager: a window at the screen's top-left corner that
// offers `files` to whatever they are dragged onto. The caller kills it.
export async function startDragSource(files) {
  const source = spawn(join(dirname(appBinary()), "drag_source"), files, { stdio: "ignore" });
  try {
    await waitFor(() => spawnSync("xdotool", ["search", "--onlyvisible", "--name", "^drag-source$"]).stdout.length > 0, {
      what: "the drag source window",
    });
  } catch (error) {
    source.kill();
    throw error;
  }
  return source;
}

// Drags from the drag source to the screen point (x, y) as a hand would, and
// lets go there. `beforeRelease` runs while the drag hovers, just before.
export async function dragFromSource(x, y, { beforeRelease } = {}) {
  xdotool("mousemove", 60, 60, "mousedown", 1);
  for (let step = 1; step <= 10; step++) {
    xdotool("mousemove", Math.round(60 + ((x - 60) * step) / 10), Math.round(60 + ((y - 60) * step) / 10));
    await delay(40);
  }
  await delay(300);
  await beforeRelease?.();
  xdotool("mouseup", 1);
}

// Drops `files` from the drag source at the screen point (x, y).
export async function dropFiles(files, x, y) {
  const source = await startDragSource(files);
  try {
    await dragFromSource(x, y);
  } finally {
    // The drop's data is asked of the source after the release.
    await delay(300);
    source.kill();
  }
}

// In a narrow window the Toolbox folds its tool list to the rail; tests that
// pick tools from the list show it first, as a user would.
export async function showToolList(driver) {
  const shown = () =>
    driver.executeScript(() => {
      const visible = (selector) => Boolean(document.querySelector(selector)?.getClientRects().length);
      return visible("[data-slot=tool-list]") ? "list" : visible("[data-slot=tool-rail]") ? "rail" : null;
    });
  // Right after a navigation neither may be there yet: the page shows one of them first.
  const first = await waitFor(shown, { what: "the tool list or its rail" });
  if (first === "list") return;
  await driver.executeScript(() => document.querySelector("[data-slot=tool-rail] button[aria-label='Show sidebar']").click());
  await waitFor(async () => (await shown()) === "list", { what: "the tool list after Show sidebar" });
}

// The Toolbox with its tool list shown, past the launch screen if it shows.
export async function openToolbox(driver) {
  await driver.get(`${APP_ORIGIN}/tools`);
  await waitFor(
    async () => {
      const launch = await driver.findElements(By.xpath("//button[normalize-space()='Launch Workspace']"));
      if (launch.length > 0) await launch[0].click();
      return (await driver.findElements(By.css("[data-slot=tool-list]"))).length > 0;
    },
    { timeout: 20_000, what: "the Toolbox" },
  );
  await showToolList(driver);
}

// A fresh app on the Toolbox whose save dialog answers with the returned
// `savePath` (a hook of test builds).
export async function launchToolbox() {
  const home = freshHome();
  mkdirSync(join(home.root, "chosen"), { recursive: true });
  const savePath = join(home.root, "chosen", "saved.bin");
  home.env.TEVARION_TEST_SAVE_PATH = savePath;
  const app = await launchApp({ home });
  await app.driver.get(`${APP_ORIGIN}/tools`);
  await waitFor(
    async () => {
      const launch = await app.driver.findElements(By.xpath("//button[normalize-space()='Launch Workspace']"));
      if (launch.length > 0) await launch[0].click();
      return (await app.driver.findElements(By.css("[data-slot=tool-list]"))).length > 0;
    },
    { timeout: 20_000, what: "the Toolbox" },
  );
  await showToolList(app.driver);
  return { app, savePath };
}

// Starts the app as a user does, without `--automation`: a view under
// WebDriver answers some prompts itself (before-unload), so checking those
// needs a view nobody drives. The page is reached through the engine's remote
// inspector (test builds enable developer extras) instead.
// Returns { pid, evaluate(expression), kill(), stderrText }.
export async function launchUndriven({ home = freshHome(), vendorUrls } = {}) {
  const port = await freePort();
  const env = { ...home.env, WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${port}` };
  if (vendorUrls) env.TEVARION_TEST_VENDOR_URLS = JSON.stringify(vendorUrls);
  const child = spawn(appBinary(), [], { env, stdio: ["ignore", "ignore", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  drivers.add(child);
  child.once("exit", () => drivers.delete(child));

  // The inspector's list names the page's socket once the page is there.
  const path = await waitFor(
    async () => {
      const list = await (await fetch(`http://127.0.0.1:${port}/`, { signal: AbortSignal.timeout(1_000) })).text();
      return list.includes(APP_ORIGIN) && list.match(/\/socket\/\d+\/\d+\/WebPage/)?.[0];
    },
    { timeout: 20_000, what: "the app's page in the inspector's list" },
  );
  const socket = new WebSocket(`ws://127.0.0.1:${port}${path}`);
  // The page target answers messages wrapped for it.
  const replies = new Map();
  let target;
  let nextId = 1;
  socket.on("message", (data) => {
    const message = JSON.parse(String(data));
    if (message.method === "Target.targetCreated") target = message.params.targetInfo.targetId;
    if (message.method !== "Target.dispatchMessageFromTarget") return;
    const inner = JSON.parse(message.params.message);
    replies.get(inner.id)?.(inner);
    replies.delete(inner.id);
  });
  await waitFor(() => target, { what: "the inspector's page target" });

  // The value of `expression` (awaited if it is a promise); throws what it
  // threw, or when the page went away before answering.
  const evaluate = (expression, { timeout = 10_000 } = {}) =>
    new Promise((resolve, reject) => {
      const id = nextId++;
      const timer = setTimeout(() => {
        replies.delete(id);
        reject(new Error(`no answer from the page within ${timeout} ms`));
      }, timeout);
      replies.set(id, ({ result, error }) => {
        clearTimeout(timer);
        if (error) reject(new Error(error.message));
        else if (result.wasThrown) reject(new Error(result.result.description));
        else resolve(result.result.value);
      });
      const message = { id, method: "Runtime.evaluate", params: { expression, returnByValue: true, awaitPromise: true } };
      socket.send(JSON.stringify({ id, method: "Target.sendMessageToTarget", params: { targetId: target, message: JSON.stringify(message) } }));
    });

  const kill = async () => {
    socket.terminate();
    if (isRunning(child.pid)) child.kill("SIGKILL");
    await exited(child);
  };
  return { pid: child.pid, home, evaluate, kill, stderrText: () => stderr.trim() };
}
