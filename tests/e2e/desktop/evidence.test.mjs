import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, readdirSync, renameSync, rmSync, statSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { setTimeout as delay } from "node:timers/promises";
import { after, before, describe, test } from "node:test";
import { By, Key } from "selenium-webdriver";

import { APP_ORIGIN, clickButton, dropFiles, enterWorkspace, freshHome, launchApp, pageOverflows, saveThroughDialog, sql, toasts, waitFor, waitForText, waitForToast, windowGeometry } from "./harness.mjs";

const HOSTILE_NOTES = readFileSync(new URL("../../../web/lib/evidence/fixtures/hostile-notes.html", import.meta.url), "utf8");

const storedItems = async (app) =>
  (await sql(app, "select", "SELECT data FROM evidence_items ORDER BY created_at")).map((row) => JSON.parse(row.data));
const storedCases = async (app) => (await sql(app, "select", "SELECT data FROM evidence_cases")).map((row) => JSON.parse(row.data));

// Stores a case through the page's own storage provider.
async function storeCase(app, evidenceCase) {
  const result = await app.driver.executeAsyncScript(
    (record, done) =>
      window.__TEVARION_STORAGE__.provider.saveEvidenceCase(record).then(
        () => done({ ok: true }),
        (error) => done({ ok: false, message: String(error && error.message) }),
      ),
    evidenceCase,
  );
  assert.ok(result.ok, `storing a case: ${result.message}`);
}

function newCaseRecord(id, name, notes = "") {
  const time = new Date().toISOString();
  return { id, name, notes, pinned: false, createdAt: time, updatedAt: time, deletedAt: null };
}

// Into the shell through the launch screen; its mount opens the database.
async function clickLabelled(app, label) {
  const element = await waitFor(async () => (await app.driver.findElements(By.css(`[aria-label="${label}"]`)))[0], {
    what: `the control "${label}"`,
  });
  await app.driver.actions().move({ origin: element }).perform();
  await element.click();
}

async function clickTab(app, text) {
  const tab = await waitFor(async () => (await app.driver.findElements(By.xpath(`//*[@role='tab'][normalize-space(.)='${text}']`)))[0], {
    what: `the tab "${text}"`,
  });
  await tab.click();
}

async function clickMenuItem(app, text) {
  const item = await waitFor(
    async () => (await app.driver.findElements(By.xpath(`//*[@role='menuitem'][normalize-space(.)='${text}']`)))[0],
    { what: `the menu item "${text}"` },
  );
  await item.click();
}

// Small media made with ffmpeg: a 4000 x 3000 photo, a 100 x 50 image, and a
// 0.4 s clip that is red, then green from 0.1 s, then blue from 0.3 s (so its
// frame at 0.2 s is green); every frame a key frame, so a seek lands exactly.
function makeFixtures(dir) {
  mkdirSync(dir, { recursive: true });
  const ffmpeg = (...args) => execFileSync("ffmpeg", ["-hide_banner", "-loglevel", "error", "-y", ...args]);
  ffmpeg("-f", "lavfi", "-i", "color=c=0x3366cc:s=4000x3000", "-frames:v", "1", join(dir, "shot.png"));
  ffmpeg("-f", "lavfi", "-i", "color=c=0xff8800:s=100x50", "-frames:v", "1", join(dir, "small.png"));
  ffmpeg(
    "-f", "lavfi", "-i", "color=c=red:s=320x240:r=25:d=0.1",
    "-f", "lavfi", "-i", "color=c=lime:s=320x240:r=25:d=0.2",
    "-f", "lavfi", "-i", "color=c=blue:s=320x240:r=25:d=0.1",
    "-filter_complex", "[0][1][2]concat=n=3:v=1:a=0",
    "-c:v", "libvpx", "-g", "1", "-b:v", "400k", join(dir, "clip.webm"),
  );
  const noise = (n) => Buffer.from(Array.from({ length: n }, (_, i) => (i * 7919 + 13) % 251));
  writeFileSync(join(dir, "broken.png"), noise(2048));
  writeFileSync(join(dir, "broken.webm"), noise(4096));
  writeFileSync(join(dir, "report"), "plain text without a name's extension");
}

// The screen point at the middle of the first element matching `css`.
async function screenPointOf(app, css) {
  const window = await windowGeometry(app);
  const box = await app.driver.executeScript(
    (selector) => {
      const element = document.querySelector(selector);
      element.scrollIntoView({ block: "center" });
      const rect = element.getBoundingClientRect();
      return { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 };
    },
    css,
  );
  return { x: Math.round(window.x + box.x), y: Math.round(window.y + box.y) };
}

// A thumbnail's pixel size and the colour at its middle, decoded by the engine.
function decodeThumbnail(app, dataUrl) {
  return app.driver.executeAsyncScript(
    (url, done) => {
      const image = new Image();
      image.onload = () => {
        const canvas = document.createElement("canvas");
        canvas.width = image.width;
        canvas.height = image.height;
        const context = canvas.getContext("2d");
        context.drawImage(image, 0, 0);
        const [r, g, b] = context.getImageData(image.width >> 1, image.height >> 1, 1, 1).data;
        done({ width: image.width, height: image.height, rgb: [r, g, b] });
      };
      image.onerror = () => done(null);
      image.src = url;
    },
    dataUrl,
  );
}

const near = ([r, g, b], [er, eg, eb]) => Math.abs(r - er) < 40 && Math.abs(g - eg) < 40 && Math.abs(b - eb) < 40;

describe("the Evidence Vault on the desktop", () => {
  const home = freshHome();
  const fixtures = join(home.root, "fixtures");
  const evidenceDir = join(home.dataDir, "evidence", "local-guest");
  let app;
  before(async () => {
    makeFixtures(fixtures);
    app = await launchApp({ home });
    await enterWorkspace(app);
    await app.driver.get(`${APP_ORIGIN}/evidence`);
    await waitForText(app.driver, "A vault for your test evidence, organized by case and export-ready.");
  });
  after(() => app?.quit());

  test("a case with dropped files, notes and a ZIP export, deleted to the bin and then forever", async () => {
    await clickButton(app, "New Case");
    const name = await waitFor(async () => (await app.driver.findElements(By.css('input[placeholder="e.g. 17830 - Enable API updates"]')))[0], {
      what: "the case name field",
    });
    await name.sendKeys("  Checkout 2FA  ");
    await clickButton(app, "Save");
    await waitFor(async () => (await app.driver.executeScript(() => document.querySelector('[data-slot="open-case"] h2')?.textContent)) === "Checkout 2FA", {
      what: "the new case to open",
    });
    const layout = {
      viewport: await app.driver.executeScript(() => [innerWidth, innerHeight]),
      overflows: await pageOverflows(app.driver),
    };
    assert.deepEqual(layout, { viewport: [800, 600], overflows: false });

    // Two files from the desktop onto the Files tab.
    const zone = await screenPointOf(app, '[data-slot="evidence-drop-zone"]');
    await dropFiles([join(fixtures, "shot.png"), join(fixtures, "clip.webm")], zone.x, zone.y);
    await waitForToast(app, "Added 2 files.");
    const items = await waitFor(async () => {
      const stored = await storedItems(app);
      return stored.length === 2 && stored;
    }, { what: "two stored items" });
    const byName = Object.fromEntries(items.map((item) => [item.name, item]));
    assert.deepEqual(
      items.map(({ name, kind, mimeType, width, height, links }) => ({ name, kind, mimeType, width, height, links })).sort((a, b) => a.name.localeCompare(b.name)),
      [
        { name: "clip.webm", kind: "video", mimeType: "video/webm", width: 320, height: 240, links: [] },
        { name: "shot.png", kind: "image", mimeType: "image/png", width: 4000, height: 3000, links: [] },
      ],
    );
    for (const item of items) {
      assert.match(item.thumbnailDataUrl, /^data:image\/jpeg;base64,/);
      assert.deepEqual(readFileSync(join(evidenceDir, item.id)), readFileSync(join(fixtures, item.name)));
      assert.equal(item.size, statSync(join(fixtures, item.name)).size);
    }
    const photo = await decodeThumbnail(app, byName["shot.png"].thumbnailDataUrl);
    assert.deepEqual([photo.width, photo.height], [160, 120]);
    assert.ok(near(photo.rgb, [0x33, 0x66, 0xcc]), `photo thumbnail colour ${photo.rgb}`);
    const frame = await decodeThumbnail(app, byName["clip.webm"].thumbnailDataUrl);
    assert.deepEqual([frame.width, frame.height], [160, 120]);
    assert.ok(near(frame.rgb, [0, 255, 0]), `the clip's thumbnail is not its frame at 0.2 s: ${frame.rgb}`);

    // What the table shows.
    const rows = await app.driver.executeScript(() =>
      Array.from(document.querySelectorAll("table[aria-label=Files] tbody tr"), (row) => ({
        name: row.cells[0].textContent,
        type: row.cells[1].textContent,
        thumbnail: row.cells[0].querySelector("img[data-slot=item-thumbnail]")?.naturalWidth ?? 0,
      })).sort((a, b) => a.name.localeCompare(b.name)),
    );
    assert.deepEqual(rows, [
      { name: "clip.webm", type: "Video (WEBM)", thumbnail: 160 },
      { name: "shot.png", type: "Image (PNG)", thumbnail: 160 },
    ]);
    assert.ok(await app.driver.findElement(By.xpath("//*[@role='tab'][normalize-space(.)='Files (2)']")));

    // The clip plays in its preview.
    const clipName = await app.driver.findElement(By.xpath("//table[@aria-label='Files']//span[text()='clip.webm']"));
    await app.driver.executeScript((element) => element.scrollIntoView({ block: "center" }), clipName);
    await clipName.click();
    const video = await waitFor(
      () =>
        app.driver.executeScript(() => {
          const element = document.querySelector("[data-slot=evidence-preview] video");
          return element && element.readyState >= 1 ? { width: element.videoWidth, controls: element.controls } : null;
        }),
      { what: "the clip's metadata in the preview" },
    );
    assert.deepEqual(video, { width: 320, controls: true });
    await app.driver.findElement(By.css("[data-slot=evidence-preview]")).sendKeys(Key.ESCAPE);
    await waitFor(async () => (await app.driver.findElements(By.css("[data-slot=evidence-preview]"))).length === 0, { what: "the preview to close" });

    // Notes: typed, made bold, linked; a script link is refused.
    await clickTab(app, "Notes");
    const editor = await app.driver.findElement(By.css("[aria-label=Notes][contenteditable]"));
    await editor.click();
    await editor.sendKeys("Expected the code prompt", Key.ENTER, "Got no prompt");
    await editor.sendKeys(Key.CONTROL, "a", Key.NULL);
    await clickLabelled(app, "Bold");
    await clickLabelled(app, "Link");
    let prompt = await app.driver.wait(() => app.driver.switchTo().alert().catch(() => null), 5_000);
    await prompt.sendKeys("javascript:window.__ran='link'");
    await prompt.accept();
    await waitForToast(app, "Links must be web (http, https) or mailto addresses.");
    await clickLabelled(app, "Link");
    prompt = await app.driver.wait(() => app.driver.switchTo().alert().catch(() => null), 5_000);
    await prompt.sendKeys("example.com/bug/42");
    await prompt.accept();
    await waitFor(async () => /^Saved \d{1,2}:\d{2}/.test(await app.driver.executeScript(() => document.querySelector("[data-slot=notes-saved]").textContent)), {
      what: "the notes to be saved",
    });
    const [stored] = await storedCases(app);
    assert.match(stored.notes, /<b>/);
    assert.match(stored.notes, /<a href="https:\/\/example\.com\/bug\/42">/);
    assert.match(stored.notes, /Expected the code prompt/);
    // The second line is a paragraph of its own, not a bare <div> the notes could lose.
    assert.match(stored.notes, /Expected the code prompt.*<p>.*Got no prompt.*<\/p>$/);
    assert.doesNotMatch(stored.notes, /javascript/);

    // The ZIP through the save dialog, read back with unzip.
    const target = join(home.root, "exports", "checkout.zip");
    mkdirSync(dirname(target), { recursive: true });
    await clickTab(app, "Files (2)");
    await clickButton(app, "Export ZIP");
    await saveThroughDialog(app, target);
    await waitFor(() => existsSync(target) && spawnSync("unzip", ["-tq", target]).status === 0, { what: "a whole archive", timeout: 20_000 });
    const entries = execFileSync("unzip", ["-Z1", target], { encoding: "utf8" }).split("\n").filter(Boolean).sort();
    assert.deepEqual(entries, ["clip.webm", "shot.png"]);
    for (const entry of entries) assert.deepEqual(execFileSync("unzip", ["-p", target, entry], { maxBuffer: 1 << 26 }), readFileSync(join(fixtures, entry)));

    // To the bin, then forever.
    await clickLabelled(app, "Actions for Checkout 2FA");
    await clickMenuItem(app, "Delete");
    await waitForToast(app, 'Moved "Checkout 2FA" to Recycle Bin.');
    await waitForText(app.driver, "Select a case, or create a new one to start attaching evidence.");
    await clickButton(app, "Recycle Bin (1)");
    await clickButton(app, "Delete Forever", { scope: "//*[@role='dialog']" });
    await waitForToast(app, 'Permanently deleted "Checkout 2FA".');
    await waitFor(async () => (await storedCases(app)).length === 0 && (await storedItems(app)).length === 0, { what: "no evidence records" });
    assert.deepEqual(readdirSync(evidenceDir), []);
    const log = (await sql(app, "select", "SELECT data FROM activity_log ORDER BY timestamp")).map((row) => JSON.parse(row.data).message);
    assert.deepEqual(log, [
      'Created Evidence case "Checkout 2FA"',
      'Added 2 files to Evidence case "Checkout 2FA"',
      'Moved Evidence case "Checkout 2FA" to Recycle Bin',
      'Permanently deleted Evidence case "Checkout 2FA"',
    ]);
    assert.equal(await app.driver.executeScript(() => window.__ran), null);
  });

  test("picked files that cannot be decoded are stored all the same, without a thumbnail", async () => {
    await storeCase(app, newCaseRecord("odd-case", "Odd files"));
    await app.driver.get(`${APP_ORIGIN}/evidence?case=odd-case`);
    const picker = await waitFor(async () => (await app.driver.findElements(By.css('input[type=file][aria-label="Files to add"]')))[0], {
      what: "the file picker",
    });
    await picker.sendKeys(["small.png", "broken.png", "broken.webm", "report"].map((file) => join(fixtures, file)).join("\n"));
    await waitForToast(app, "Added 4 files.");
    const items = await waitFor(async () => {
      const stored = (await storedItems(app)).filter((item) => item.caseId === "odd-case");
      return stored.length === 4 && stored;
    }, { what: "four stored items" });
    const summary = Object.fromEntries(items.map((item) => [item.name, [item.kind, item.width, item.height, item.thumbnailDataUrl === null]]));
    assert.deepEqual(summary, {
      "small.png": ["image", 100, 50, false],
      "broken.png": ["image", null, null, true],
      "broken.webm": ["video", null, null, true],
      report: ["other", null, null, true],
    });
    const small = await decodeThumbnail(app, items.find((item) => item.name === "small.png").thumbnailDataUrl);
    assert.deepEqual([small.width, small.height], [100, 50]);
    for (const item of items) assert.deepEqual(readFileSync(join(evidenceDir, item.id)), readFileSync(join(fixtures, item.name)));
    const types = await app.driver.executeScript(() =>
      Object.fromEntries(Array.from(document.querySelectorAll("table[aria-label=Files] tbody tr"), (row) => [row.cells[0].textContent, row.cells[1].textContent])),
    );
    assert.equal(types.report, "File (FILE)");
  });

  test("stored notes with scripts, handlers and script links run nothing in the editor", async () => {
    await storeCase(app, newCaseRecord("hostile-case", "Imported", HOSTILE_NOTES));
    await app.driver.get(`${APP_ORIGIN}/evidence?case=hostile-case`);
    await clickTab(app, "Notes");
    const editor = await app.driver.findElement(By.css("[aria-label=Notes][contenteditable]"));
    await waitFor(async () => (await editor.getText()).includes("Expected"), { what: "the notes in the editor" });
    // Hover and click everything the notes made.
    await app.driver.executeScript(() => {
      for (const element of document.querySelectorAll("[aria-label=Notes] *")) {
        for (const type of ["mouseover", "click", "toggle", "load", "error"]) element.dispatchEvent(new Event(type, { bubbles: true }));
      }
    });
    await delay(500);
    const seen = await app.driver.executeScript(() => ({
      ran: window.__ran ?? null,
      html: document.querySelector("[aria-label=Notes]").innerHTML,
      stillVisible: getComputedStyle(document.body).display,
    }));
    assert.equal(seen.ran, null);
    assert.doesNotMatch(seen.html, /<script|<img|<svg|<iframe|<style|\son\w+=|javascript:|<form|<button/i);
    assert.match(seen.html, /<a href="https:\/\/example\.com\/bug\?id=1">tracker<\/a>/);
    assert.match(seen.html, /line one/);
    assert.notEqual(seen.stillVisible, "none");
  });

  test("an unknown case in the address shows the empty state", async () => {
    await app.driver.get(`${APP_ORIGIN}/evidence?case=no-such-case`);
    await waitForText(app.driver, "Select a case, or create a new one to start attaching evidence.");
  });

  test("a 200 MB file is stored whole while the page keeps answering", async () => {
    const big = join(fixtures, "capture.bin");
    execFileSync("truncate", ["-s", String(200 * 1024 * 1024), big]);
    await storeCase(app, newCaseRecord("big-case", "Screen capture"));
    await app.driver.get(`${APP_ORIGIN}/evidence?case=big-case`);
    await waitForText(app.driver, "Files (0)");
    const picker = await app.driver.findElement(By.css('input[type=file][aria-label="Files to add"]'));
    await picker.sendKeys(big);
    // The page answers scripts while the bytes travel.
    let answers = 0;
    await waitFor(
      async () => {
        answers += (await app.driver.executeScript(() => 1)) === 1 ? 1 : 0;
        return (await toasts(app)).some((shown) => shown.includes("Added 1 file."));
      },
      { timeout: 120_000, interval: 200, what: "the big file to be added" },
    );
    assert.ok(answers > 0);
    const [item] = (await storedItems(app)).filter((stored) => stored.name === "capture.bin");
    assert.equal(item.size, 200 * 1024 * 1024);
    assert.equal(statSync(join(evidenceDir, item.id)).size, 200 * 1024 * 1024);
  });

  test("a file that cannot be stored is told by its name and the system's reason; the stored file's path goes to stderr only", async () => {
    await storeCase(app, newCaseRecord("blocked-case", "Blocked"));
    await app.driver.get(`${APP_ORIGIN}/evidence?case=blocked-case`);
    await waitForText(app.driver, "Files (0)");
    // A file where the user's evidence folder should be.
    const kept = `${evidenceDir}.kept`;
    mkdirSync(evidenceDir, { recursive: true });
    renameSync(evidenceDir, kept);
    writeFileSync(evidenceDir, "");
    try {
      await app.driver.findElement(By.css('input[type=file][aria-label="Files to add"]')).sendKeys(join(fixtures, "small.png"));
      await waitForToast(app, 'Couldn\'t add "small.png": Not a directory');
      assert.ok((await toasts(app)).every((shown) => !shown.includes(home.dataDir)));
      await waitFor(() => app.stderrText().includes(`tevarion: Couldn't write file ${evidenceDir}/`), { what: "the host's failure on stderr" });
    } finally {
      rmSync(evidenceDir);
      renameSync(kept, evidenceDir);
    }
  });
});
