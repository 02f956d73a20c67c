// Download Backup, Delete Everything and Restore of a workspace of 1,000
// suites and 200 MB of evidence, clicked on the Settings page like a user
// would, with the longest gap between two frames of the page while each ran
// (a frozen window shows as a long gap). bench/run.sh runs this inside a
// throwaway desktop.

import { mkdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { loadavg } from "node:os";
import { join } from "node:path";
// bench/ has no packages of its own: the tests folder's driver library.
import { By } from "../tests/node_modules/selenium-webdriver/index.js";
import { APP_ORIGIN, appWindows, clickXpath, freshHome, launchApp, saveThroughDialog, waitFor } from "../tests/e2e/desktop/harness.mjs";
import { processTree } from "./processes.mjs";

const SUITES = 1000;
const FILES = 40;
const FILE_BYTES = 5 * 1024 * 1024;
// The longest the page may go without painting while an operation runs.
const AIM_MS = 200;

const load = () => loadavg()[0].toFixed(1);
const verdict = (worst) => (worst <= AIM_MS ? "within" : "OVER") + ` the aim of ${AIM_MS} ms`;

const home = freshHome();
const target = join(home.root, "bench-backup.json");
home.env.TEVARION_TEST_SAVE_PATH = target;
const app = await launchApp({ home });

// The last such button: a confirmation repeats its card's button. Brought
// into sight first: the Settings page scrolls inside the window.
const clickButton = (text) => clickXpath(app.driver, `(//button[normalize-space(.)='${text}'])[last()]`, `the button "${text}"`, { timeout: 60_000 });

// Toasts of earlier steps are marked, not removed: React owns those nodes.
const toastShown = (text) =>
  app.driver.executeScript(
    (wanted) => [...document.querySelectorAll("[data-sonner-toast]:not([data-bench-seen])")].some((t) => t.textContent.includes(wanted)),
    text,
  );

// Samples the resident memory of each process of the app while an
// operation runs; gives the peak per process name in MiB.
function watchMemory(pid) {
  const peaks = new Map();
  const sample = () => {
    for (const each of processTree(pid)) {
      try {
        const status = readFileSync(`/proc/${each}/status`, "utf8");
        const name = /^Name:\s*(.+)$/m.exec(status)[1];
        const rss = Number(/^VmRSS:\s*(\d+)/m.exec(status)?.[1] ?? 0) / 1024;
        peaks.set(name, Math.max(peaks.get(name) ?? 0, rss));
      } catch {
        // Gone meanwhile.
      }
    }
  };
  const timer = setInterval(sample, 100);
  return () => {
    clearInterval(timer);
    return [...peaks].map(([name, mib]) => `${name} ${mib.toFixed(0)}`).join(", ");
  };
}

// Starts watching frames, runs `action`, waits for the toast; gives the time,
// the longest frame gap in ms, and how many different "n/m files" progress
// labels were painted.
async function timed(action, toast) {
  await app.driver.executeScript(() => {
    const watch = { last: performance.now(), worst: 0, on: true, labels: new Set() };
    const frame = (now) => {
      watch.worst = Math.max(watch.worst, now - watch.last);
      watch.last = now;
      for (const button of document.querySelectorAll("button:disabled")) {
        if (/\d+\/\d+ files/.test(button.textContent)) watch.labels.add(button.textContent);
      }
      if (watch.on) requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
    window.__benchFrames = watch;
  });
  const memory = watchMemory(app.pid);
  const start = Date.now();
  await action();
  await waitFor(() => toastShown(toast), { timeout: 600_000, interval: 100, what: `the toast "${toast}"` });
  const ms = Date.now() - start;
  const { worst, labels } = await app.driver.executeScript(() => {
    window.__benchFrames.on = false;
    return { worst: window.__benchFrames.worst, labels: window.__benchFrames.labels.size };
  });
  await app.driver.executeScript(() => document.querySelectorAll("[data-sonner-toast]").forEach((t) => t.setAttribute("data-bench-seen", "")));
  return { ms, worst, labels, memory: memory() };
}

try {
  await app.driver.get(`${APP_ORIGIN}/settings`);
  await waitFor(
    async () => {
      if (await app.driver.executeScript("return Boolean(window.__TEVARION_STORAGE__)")) return true;
      const [button] = await app.driver.findElements(By.xpath("//button[contains(., 'Launch Workspace')]"));
      await button?.click();
      return false;
    },
    { what: "the page's storage hook" },
  );
  await app.driver.manage().setTimeouts({ script: 600_000 });
  const seeded = await app.driver.executeAsyncScript(function (SUITES, FILES, FILE_BYTES) {
    const done = arguments[arguments.length - 1];
    const provider = window.__TEVARION_STORAGE__.provider;
    const time = new Date().toISOString();
    (async () => {
      for (let i = 0; i < SUITES; i++) {
        await provider.saveTestSuite({
          id: `bench-suite-${i}`,
          featureName: `Checkout ${i}`,
          module: "Payments",
          provider: "anthropic",
          createdAt: time,
          input: { featureName: `Checkout ${i}`, module: "Payments", userStory: "", acceptanceCriteria: "", testingCategories: ["Functional"] },
          testCases: Array.from({ length: 20 }, (_, n) => ({ id: `TC-${n + 1}`, title: `Case ${n + 1}`, steps: ["open", "pay"] })),
        });
      }
      await provider.saveEvidenceCase({ id: "bench-case", name: "Bench", notes: "", pinned: false, createdAt: time, updatedAt: time, deletedAt: null });
      for (let i = 0; i < FILES; i++) {
        await provider.saveEvidenceItem({
          id: `bench-item-${i}`,
          caseId: "bench-case",
          name: `clip-${i}.webm`,
          kind: "video",
          mimeType: "video/webm",
          size: FILE_BYTES,
          width: null,
          height: null,
          thumbnailDataUrl: null,
          links: [],
          createdAt: time,
        });
      }
      done({ ok: true });
    })().catch((error) => done({ error: String(error && error.message) }));
  }, SUITES, FILES, FILE_BYTES);
  if (seeded.error) throw new Error(seeded.error);
  const evidenceDir = join(home.dataDir, "evidence", "local-guest");
  mkdirSync(evidenceDir, { recursive: true });
  const bytes = Buffer.alloc(FILE_BYTES);
  for (let i = 0; i < FILES; i++) {
    bytes.fill(i);
    writeFileSync(join(evidenceDir, `bench-item-${i}`), bytes);
  }
  await app.driver.navigate().refresh();
  await waitFor(() => app.driver.executeScript(() => document.body.textContent.includes("Backup & Restore")), { timeout: 30_000, what: "Settings" });

  const label = `${SUITES} suites, ${FILES} files of ${FILE_BYTES / 1024 / 1024} MiB`;
  console.log(`backup of ${label}   [aim: no frame gap over ${AIM_MS} ms, progress painted throughout]`);
  const backup = await timed(async () => {
    await clickButton("Download");
    // A build without the test hooks asks where to save, as it asks a user.
    const asked = await waitFor(
      async () => ((await toastShown("Backup downloaded.")) ? "saved" : appWindows(app.pid).some((window) => window.title === "Save File") && "asked"),
      { timeout: 600_000, interval: 100, what: "the save dialog or the backup's toast" },
    );
    if (asked === "asked") await saveThroughDialog(app, target);
  }, "Backup downloaded.");
  console.log(
    `Download Backup: ${backup.ms} ms, file ${(statSync(target).size / 1024 / 1024).toFixed(0)} MiB, longest frame gap ${backup.worst.toFixed(0)} ms (${verdict(backup.worst)}), ${backup.labels} progress steps painted, load ${load()}`,
  );
  console.log(`  peak resident MiB: ${backup.memory}`);

  const wipe = await timed(async () => {
    await clickButton("Delete Everything");
    const box = await waitFor(async () => (await app.driver.findElements(By.css("input[placeholder=DELETE]")))[0], { what: "the DELETE box" });
    await box.sendKeys("DELETE");
    await clickButton("Delete Everything");
  }, "Deleted ");
  console.log(`Delete Everything, same workspace: ${wipe.ms} ms, longest frame gap ${wipe.worst.toFixed(0)} ms (${verdict(wipe.worst)}), load ${load()}`);
  console.log(`  peak resident MiB: ${wipe.memory}`);

  const restore = await timed(async () => {
    await app.driver.findElement(By.css("input[type=file][aria-label='Backup file']")).sendKeys(target);
  }, "Restored ");
  console.log(
    `Restore, same backup: ${restore.ms} ms, longest frame gap ${restore.worst.toFixed(0)} ms (${verdict(restore.worst)}), ${restore.labels} progress steps painted, load ${load()}`,
  );
  console.log(`  peak resident MiB: ${restore.memory}`);

  // Where the time of a backup goes: each step on its own, with the longest
  // frame gap while it ran. The whole-backup steps are what a backup made in
  // one piece would cost; the per-file and per-chunk steps are what the
  // backup is made of.
  console.log(`steps, in the page   [a step's frame gap is how long it holds up the page]`);
  const steps = await app.driver.executeAsyncScript(function (FILES, scratch) {
    const done = arguments[arguments.length - 1];
    const invoke = window.__TEVARION__.invoke;
    const results = [];
    const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
    async function step(name, run) {
      await nextFrame();
      const watch = { last: performance.now(), worst: 0, on: true };
      const frame = (now) => {
        watch.worst = Math.max(watch.worst, now - watch.last);
        watch.last = now;
        if (watch.on) requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
      const start = performance.now();
      const value = await run();
      const ms = performance.now() - start;
      await nextFrame();
      watch.on = false;
      results.push({ name, ms, gap: watch.worst });
      return value;
    }
    const readFile = (i) => invoke("plugin:fs|read_file", { path: `evidence/local-guest/bench-item-${i}`, options: { baseDir: "AppData" } });
    (async () => {
      const files = [];
      for (let i = 0; i < FILES; i++) {
        const bytes = new Uint8Array(i === 0 ? await step("read one 5 MiB file through the host", () => readFile(i)) : await readFile(i));
        const data = i === 0 ? await step("Base64 of one 5 MiB file", () => bytes.toBase64()) : bytes.toBase64();
        files.push({ id: `bench-item-${i}`, mimeType: "video/webm", data });
      }
      const suites = await window.__TEVARION_STORAGE__.provider.listTestSuites();
      const backup = { version: 2, testSuites: suites, evidenceFiles: files };
      await step("JSON.stringify of one file's entry", () => JSON.stringify(files[0], null, 2));
      const text = await step("JSON.stringify of the whole backup", () => JSON.stringify(backup, null, 2));
      const piece = text.slice(0, 4 << 20);
      await step("UTF-8 of a 4 Mi-character chunk", () => new TextEncoder().encode(piece));
      const blob = await step("string to Blob, whole backup", () => new Blob([text], { type: "application/json" }));
      const buffer = await step("Blob to ArrayBuffer, whole backup", () => blob.arrayBuffer());
      await step("one write_file of the whole backup", () => invoke("plugin:fs|write_file", buffer, { headers: { path: scratch, options: "{}" } }));
      const chunk = buffer.slice(0, 8 << 20);
      await step("one write_file of an 8 MiB chunk", () => invoke("plugin:fs|write_file", chunk, { headers: { path: scratch, options: "{}" } }));
      await step("File.text() of the whole backup", () => blob.text());
      await step("JSON.parse of the whole backup", () => JSON.parse(text));
      await step("Base64 decode of one file", () => Uint8Array.fromBase64(files[0].data));
      done(results);
    })().catch((error) => done([{ name: `failed: ${error && error.message}`, ms: 0, gap: 0 }]));
  }, FILES, join(home.dataDir, "bench-scratch.json"));
  for (const { name, ms, gap } of steps) console.log(`  ${name}: ${ms.toFixed(0)} ms, frame gap ${gap.toFixed(0)} ms`);
  console.log(`  load ${load()}`);
} finally {
  await app.quit();
}
