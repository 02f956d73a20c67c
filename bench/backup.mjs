// Download Backup, Delete Everything and Restore of a workspace of 1,000
// suites and 200 MB of evidence, clicked on the Settings page like a user
// would, with the longest gap between two frames of the page while each ran
// (a frozen window shows as a long gap). bench/run.sh runs this inside a
// throwaway desktop.

import { mkdirSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
// bench/ has no packages of its own: the tests folder's driver library.
import { By } from "../tests/node_modules/selenium-webdriver/index.js";
import { APP_ORIGIN, freshHome, launchApp, waitFor } from "../tests/e2e/desktop/harness.mjs";

const SUITES = 1000;
const FILES = 40;
const FILE_BYTES = 5 * 1024 * 1024;

const home = freshHome();
const target = join(home.root, "bench-backup.json");
home.env.TEVARION_TEST_SAVE_PATH = target;
const app = await launchApp({ home });

async function clickButton(text) {
  await waitFor(
    async () => {
      const button = (await app.driver.findElements(By.xpath(`//button[normalize-space(.)='${text}']`))).at(-1);
      if (!button || !(await button.isEnabled())) return false;
      await button.click();
      return true;
    },
    { timeout: 60_000, what: `the button "${text}"` },
  );
}

const toastShown = (text) =>
  app.driver.executeScript((wanted) => [...document.querySelectorAll("[data-sonner-toast]")].some((t) => t.textContent.includes(wanted)), text);

// Starts watching frames, runs `action`, waits for the toast; gives the time
// and the longest frame gap in ms.
async function timed(action, toast) {
  await app.driver.executeScript(() => {
    const watch = { last: performance.now(), worst: 0, on: true };
    const frame = (now) => {
      watch.worst = Math.max(watch.worst, now - watch.last);
      watch.last = now;
      if (watch.on) requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
    window.__benchFrames = watch;
  });
  const start = Date.now();
  await action();
  await waitFor(() => toastShown(toast), { timeout: 600_000, interval: 100, what: `the toast "${toast}"` });
  const ms = Date.now() - start;
  const worst = await app.driver.executeScript(() => {
    window.__benchFrames.on = false;
    return window.__benchFrames.worst;
  });
  await app.driver.executeScript(() => document.querySelectorAll("[data-sonner-toast]").forEach((t) => t.remove()));
  return { ms, worst };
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
  const backup = await timed(() => clickButton("Download"), "Backup downloaded.");
  console.log(`Download Backup, ${label}: ${backup.ms} ms, file ${(statSync(target).size / 1024 / 1024).toFixed(0)} MiB, longest frame gap ${backup.worst.toFixed(0)} ms`);

  const wipe = await timed(async () => {
    await clickButton("Delete Everything");
    const box = await waitFor(async () => (await app.driver.findElements(By.css("input[placeholder=DELETE]")))[0], { what: "the DELETE box" });
    await box.sendKeys("DELETE");
    await clickButton("Delete Everything");
  }, "Deleted ");
  console.log(`Delete Everything, same workspace: ${wipe.ms} ms, longest frame gap ${wipe.worst.toFixed(0)} ms`);

  const restore = await timed(async () => {
    await app.driver.findElement(By.css("input[type=file][aria-label='Backup file']")).sendKeys(target);
  }, "Restored ");
  console.log(`Restore, same backup: ${restore.ms} ms, longest frame gap ${restore.worst.toFixed(0)} ms`);
} finally {
  await app.quit();
}
