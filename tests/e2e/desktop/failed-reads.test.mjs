import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { after, before, describe, test } from "node:test";
import { By, Key } from "selenium-webdriver";

import { APP_ORIGIN, freshHome, invoke, launchApp, pressKeys, toasts, waitFor, waitForToast } from "./harness.mjs";

const pageText = (app) => app.driver.executeScript(() => document.body.innerText);
async function waitForPageText(app, text, timeout = 20_000) {
  let last = "";
  await waitFor(async () => (last = await pageText(app)).includes(text), { timeout, what: `the page to show "${text}"` }).catch((error) => {
    throw new Error(`${error.message}; it shows: ${last}`);
  });
}

// Opens the AI Models tab, passing the launch screen when it shows; done
// once its model box (a text box without a key) or a failure shows.
async function openAiModels(app) {
  await app.driver.get(`${APP_ORIGIN}/settings?tab=ai-models`);
  await waitFor(
    async () => {
      const launch = await app.driver.findElements(By.xpath("//button[normalize-space()='Launch Workspace']"));
      if (launch.length > 0) await launch[0].click();
      return (await app.driver.findElements(By.css("#anthropic-api-key, #ollama-host, [data-slot=load-failure]"))).length > 0;
    },
    { timeout: 20_000, what: "the AI Models tab" },
  );
}

const hostBox = (app) => app.driver.findElement(By.css("#ollama-host"));
const chooseProvider = (app, id) => app.driver.findElement(By.css(`select[aria-label='AI Provider'] option[value=${id}]`)).click();

async function storedSettings(app) {
  const db = await invoke(app.driver, "plugin:sql|load", { db: "sqlite:tevarion.db" });
  assert.equal(db.ok, true, JSON.stringify(db));
  const rows = await invoke(app.driver, "plugin:sql|select", { db: db.value, query: "SELECT data FROM settings WHERE user_email = $1", values: ["local-guest"] });
  assert.equal(rows.ok, true, JSON.stringify(rows));
  return rows.value.length === 0 ? null : JSON.parse(rows.value[0].data);
}

async function typeHost(app, suffix) {
  await hostBox(app).sendKeys(Key.END, suffix);
}

// Root ignores permission bits, so the folder is made read-only by a
// read-only bind mount over itself, which refuses writes to everyone.
function mountReadOnly(folder) {
  const mounted = spawnSync("mount", ["--bind", "-o", "ro", folder, folder], { encoding: "utf8" });
  return mounted.status === 0;
}
// The app keeps the file open, so the mount stays, turned writable.
const makeWritable = (folder) => execFileSync("mount", ["-o", "remount,bind,rw", folder]);
const unmount = (folder) => execFileSync("umount", [folder]);

describe("a config folder that refuses writes", () => {
  let home;
  let app;
  let mounted = false;
  before(async () => {
    home = freshHome();
    app = await launchApp({ home });
    await openAiModels(app);
    await chooseProvider(app, "ollama");
    await typeHost(app, "-kept");
    await waitFor(async () => (await storedSettings(app))?.ollama?.host?.endsWith("-kept"), { what: "the host to be stored" });
    await app.quit();
    mounted = mountReadOnly(home.configDir);
  });
  after(async () => {
    await app?.quit();
    if (mounted) unmount(home.configDir);
  });

  test("shows the stored data, refuses a change plainly, and saves once writable again without a restart", async (t) => {
    if (!mounted) return t.skip("this machine refuses a read-only bind mount");
    app = await launchApp({ home });
    await openAiModels(app);
    const kept = await hostBox(app).getAttribute("value");
    assert.ok(kept.endsWith("-kept"), `the stored host shows (${kept})`);

    await typeHost(app, "x");
    await waitForToast(app, `Tevarion can't save to ${home.configDir}: it is read-only`);
    await waitFor(async () => (await hostBox(app).getAttribute("value")) === kept, { what: "the box to show what is stored" });

    makeWritable(home.configDir);
    await typeHost(app, "y");
    await waitFor(async () => (await storedSettings(app))?.ollama?.host === `${kept}y`, { what: "the change to land once writable" });
    await app.driver.navigate().refresh();
    await openAiModels(app);
    assert.equal(await hostBox(app).getAttribute("value"), `${kept}y`);
  });
});

describe("no keyring service on the bus", () => {
  let app;
  before(async () => {
    const home = freshHome();
    home.env.DBUS_SESSION_BUS_ADDRESS = "unix:path=/nonexistent/tevarion-no-bus";
    app = await launchApp({ home });
    await openAiModels(app);
  });
  after(() => app?.quit());

  test("the settings still open, a key cannot be kept and says so, and the other fields are saved", async () => {
    const indicator = () => app.driver.executeScript(() => document.querySelector("[data-slot=connection-indicator]")?.textContent ?? null);
    await waitFor(async () => (await indicator()) === "Anthropic · Not configured", { what: "the indicator to settle" });
    await chooseProvider(app, "ollama");
    await waitFor(async () => (await storedSettings(app))?.activeProvider === "ollama", { what: "the provider to be stored" });
    await chooseProvider(app, "anthropic");
    await waitFor(async () => (await storedSettings(app))?.activeProvider === "anthropic", { what: "the provider to be stored" });

    await app.driver.findElement(By.css("#anthropic-api-key")).sendKeys("sk-ant-1");
    await waitForToast(app, "No keyring is available, so API keys and tokens can't be saved. Your other settings are saved.");
    assert.equal((await storedSettings(app)).anthropic.apiKey, "");
  });
});

// Locks the login keyring; unlocking it again needs its password at a prompt.
function lockKeyring() {
  execFileSync("dbus-send", [
    "--session", "--dest=org.freedesktop.secrets", "--print-reply", "/org/freedesktop/secrets",
    "org.freedesktop.Secret.Service.Lock", "array:objpath:/org/freedesktop/secrets/collection/login",
  ]);
}

// The keyring's unlock prompt, a window of its own.
function promptWindow() {
  const found = spawnSync("xdotool", ["search", "--onlyvisible", "--class", "gcr-prompter"], { encoding: "utf8" });
  return found.status === 0 ? found.stdout.trim().split("\n")[0] : null;
}

async function answerPrompt(...keys) {
  const window = await waitFor(() => promptWindow(), { timeout: 20_000, what: "the keyring's unlock prompt" });
  execFileSync("xdotool", ["windowactivate", "--sync", window]);
  for (const key of keys) {
    if (key.type) execFileSync("xdotool", ["type", "--delay", "30", key.type]);
    else pressKeys(key);
  }
  await waitFor(() => promptWindow() === null, { what: "the prompt to close" });
}

describe("a locked keyring", () => {
  let app;
  const KEY = "sk-ant-locked-1";
  before(async () => {
    app = await launchApp();
    await openAiModels(app);
    await app.driver.findElement(By.css("#anthropic-api-key")).sendKeys(KEY);
    await waitFor(async () => (await invoke(app.driver, "credential_read", { entry: "local-guest/settings/anthropic.apiKey" })).value === KEY, {
      what: "the key in the keyring",
    });
  });
  // The keyring belongs to the whole test desktop: a key left in it would
  // show as configured in every later file's fresh home.
  after(async () => {
    if (app) await invoke(app.driver, "credential_delete", { entry: "local-guest/settings/anthropic.apiKey" });
    await app?.quit();
  });

  test("a dismissed unlock prompt says the keyring is locked instead of showing no key; unlocking it shows the key", async () => {
    lockKeyring();
    await app.driver.navigate().refresh();
    let prompts = 0;
    await waitFor(
      async () => {
        if (promptWindow()) {
          prompts++;
          await answerPrompt("Escape");
        }
        return (await pageText(app)).includes("Your keyring is locked: unlock it to use your saved keys");
      },
      { timeout: 40_000, what: "the locked keyring to be named" },
    );
    assert.ok(prompts >= 1, "the keyring asked to be unlocked");
    assert.equal((await app.driver.findElements(By.css("#anthropic-api-key"))).length, 0, "no empty key box");

    await app.driver.findElement(By.xpath("//button[normalize-space()='Retry']")).click();
    const box = await waitFor(
      async () => {
        if (promptWindow()) await answerPrompt({ type: "test" }, "Return");
        return (await app.driver.findElements(By.css("#anthropic-api-key")))[0];
      },
      { timeout: 40_000, what: "the key box once unlocked" },
    );
    assert.equal(await box.getAttribute("value"), KEY);
  });
});
