import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as delay } from "node:timers/promises";
import { after, before, describe, test } from "node:test";
import { By } from "selenium-webdriver";

import { startFakeModelChat } from "../../fakes/model-chat.mjs";
import { APP_ORIGIN, enterWorkspace, freshHome, launchApp, mouseClick, mouseDrag, pageScreenshot, screenshotDir, sql, store, useLocalOllama, waitFor, waitForText, windowGeometry } from "./harness.mjs";

const STORAGE_KEY = "tevarion:kanban-board";

function xdotool(...args) {
  execFileSync("xdotool", args.map(String));
}

async function activityMessages(app) {
  return (await sql(app, "select", "SELECT data FROM activity_log ORDER BY timestamp")).map((row) => JSON.parse(row.data).message);
}

describe("the Kanban board on the desktop", () => {
  const home = freshHome();
  const files = mkdtempSync(join(tmpdir(), "kanban-files-"));
  let app;
  let view;
  let ollama;

  const storedCards = () => app.driver.executeScript((key) => JSON.parse(localStorage.getItem(key) ?? "[]"), STORAGE_KEY);
  const cardCss = (id) => `[data-card-id="${id}"]`;

  const click = (css) => mouseClick(app.driver, view, css);
  const drag = (fromCss, toCss, fy) => mouseDrag(app.driver, view, fromCss, toCss, { fromFx: 0.3, fy });

  async function button(text, scope = "") {
    return waitFor(
      async () => {
        const [element] = await app.driver.findElements(By.xpath(`${scope}//button[normalize-space(.)='${text}']`));
        return element && (await element.isEnabled()) ? element : null;
      },
      { what: `the button "${text}"` },
    );
  }

  async function dialogGone() {
    await waitFor(async () => (await app.driver.findElements(By.css('[data-slot="dialog-backdrop"], [role="alertdialog"]'))).length === 0, {
      what: "the dialog to close",
    });
  }

  // A task through the New Task dialog of a column; returns its id.
  async function addTask(columnLabel, title, more = async () => {}) {
    await app.driver.findElement(By.css(`button[aria-label="Add card to ${columnLabel}"]`)).click();
    const field = await waitFor(async () => (await app.driver.findElements(By.css('[role="dialog"] input[aria-label="Task title"]')))[0], {
      what: "the New Task dialog",
    });
    await field.sendKeys(title);
    await more();
    await (await button("Add Task", "//*[@role='dialog']")).click();
    await dialogGone();
    return waitFor(async () => (await storedCards()).find((card) => card.title === title)?.id, { what: `the card "${title}"` });
  }

  before(async () => {
    ollama = await startFakeModelChat("ollama");
    app = await launchApp({ home });
    await enterWorkspace(app);
    await useLocalOllama(app.driver, ollama.origin);
    const time = new Date().toISOString();
    await store(app, "saveEvidenceCase", { id: "case-1", name: "Checkout", notes: "", pinned: false, createdAt: time, updatedAt: time, deletedAt: null });
    await store(app, "saveEvidenceItem", {
      id: "vault-item-1",
      caseId: "case-1",
      name: "checkout-error.png",
      kind: "image",
      mimeType: "image/png",
      size: 10,
      width: null,
      height: null,
      thumbnailDataUrl: null,
      links: [],
      createdAt: time,
    });
    await app.driver.get(`${APP_ORIGIN}/kanban`);
    await waitForText(app.driver, "Lightweight kanban for internal QA task notes and progress.");
    view = await windowGeometry(app);
    xdotool("windowactivate", "--sync", view.id);
  });
  after(async () => {
    await app?.quit();
    await ollama?.close();
  });

  const ids = {};

  test("adds tasks with labels, an uploaded file and a vault item", async () => {
    const upload = join(files, "steps.txt");
    writeFileSync(upload, "1. open checkout\n");
    ids.login = await addTask("To Do", "Fix login", async () => {
      const labels = await app.driver.findElement(By.css('[role="dialog"] input[aria-labelledby="task-labels"]'));
      await labels.sendKeys("regression, blocker,");
      await app.driver.findElement(By.css('[data-slot="task-upload-input"]')).sendKeys(upload);
      await waitFor(async () => (await app.driver.findElements(By.css('button[aria-label="Remove attachment steps.txt"]'))).length === 1, {
        what: "the uploaded file in the task dialog",
      });
      await (await button("Browse Vault", "//*[@role='dialog']")).click();
      const item = await waitFor(
        async () => (await app.driver.findElements(By.xpath("//ul[@aria-label='Vault evidence']//button[contains(., 'checkout-error.png')]")))[0],
        { what: "the vault item in the picker" },
      );
      await item.click();
      await (await button("Attach (1)")).click();
      await waitFor(async () => (await app.driver.findElements(By.css('[data-evidence-id="vault-item-1"]'))).length === 1, {
        what: "the linked vault item in the task dialog",
      });
    });
    ids.export = await addTask("In Progress", "Check export");

    const [login] = await storedCards();
    assert.deepEqual(
      { labels: login.labels, column: login.column, evidenceIds: login.evidenceIds, names: login.attachments.map((file) => file.name) },
      { labels: ["regression", "blocker"], column: "todo", evidenceIds: ["vault-item-1"], names: ["steps.txt"] },
    );
    assert.ok(existsSync(join(home.dataDir, "evidence", "local-guest", login.attachments[0].id)), "the uploaded bytes are stored");
    assert.match(await app.driver.findElement(By.css(cardCss(ids.login))).getText(), /Fix login[\s\S]*regression[\s\S]*blocker[\s\S]*2/);
  });

  test("a real mouse drags a card onto the upper half of a card in another column", async () => {
    await drag(cardCss(ids.login), cardCss(ids.export), 0.25);
    await waitFor(async () => (await storedCards()).map((card) => `${card.title}:${card.column}`).join() === "Fix login:in-progress,Check export:in-progress", {
      what: "the dragged card before the other in In Progress",
    });
    const inColumn = await app.driver.executeScript(() =>
      Array.from(document.querySelectorAll('[data-column="in-progress"] [data-card-id]'), (card) => card.dataset.cardId),
    );
    assert.deepEqual(inColumn, [ids.login, ids.export]);
    // Within its own column the move is not logged.
    await drag(cardCss(ids.login), '[data-column="in-progress"] header', 0.5);
    await delay(250);
    assert.deepEqual((await storedCards()).map((card) => card.id), [ids.login, ids.export]);
    await waitFor(async () => (await activityMessages(app)).includes('Moved Kanban task "Fix login" to In Progress'), { what: "the move in the log" });
    const moves = (await activityMessages(app)).filter((message) => message.startsWith("Moved Kanban task"));
    assert.deepEqual(moves, ['Moved Kanban task "Fix login" to In Progress']);
    writeFileSync(join(screenshotDir(), "kanban-dragged.png"), await pageScreenshot(app.driver), "base64");
  });

  test("moves a card to the Recycle Bin and restores it", async () => {
    await click(cardCss(ids.export));
    await (await button("Delete task", "//*[@role='dialog']")).click();
    await (await button("Move to Recycle Bin")).click();
    await dialogGone();
    await waitFor(async () => (await storedCards()).find((card) => card.id === ids.export).deletedAt !== null, { what: "the card in the bin" });
    await click('[data-slot="recycle-bin-button"]');
    await (await button("Restore", "//*[@role='dialog']")).click();
    await waitForText(app.driver, "Nothing here.");
    assert.equal((await storedCards()).find((card) => card.id === ids.export).deletedAt, null);
    await app.driver.findElement(By.css('[role="dialog"] [data-slot="dialog-close"]')).click();
    await dialogGone();
    const log = await activityMessages(app);
    assert.ok(log.includes('Moved Kanban task "Check export" to Recycle Bin') && log.includes('Restored Kanban task "Check export"'), log.join("\n"));
  });

  test("an empty due date draws nothing until the field is used", async () => {
    // The inside of the field, without its border: one colour when nothing is drawn there.
    const colours = async () => {
      const box = await app.driver.executeScript(() => {
        const { x, y, width, height } = document.querySelector('[role="dialog"] input[type="date"]').getBoundingClientRect();
        return [x, y, width, height].map(Math.round);
      });
      const file = join(files, "due-date.png");
      writeFileSync(file, await pageScreenshot(app.driver), "base64");
      const crop = `${box[2]}x${box[3]}+${box[0]}+${box[1]}`;
      return Number(execFileSync("convert", [file, "-crop", crop, "+repage", "-shave", "8x8", "-format", "%k", "info:"]).toString());
    };
    await app.driver.findElement(By.css('button[aria-label="Add card to To Do"]')).click();
    await waitFor(async () => (await app.driver.findElements(By.css('[role="dialog"] input[type="date"]'))).length > 0, { what: "the New Task dialog" });
    // The dialog animates in, so the field is looked at until it has settled.
    await waitFor(async () => (await colours()) === 1, { timeout: 5_000, what: "an empty due date field" });
    await app.driver.executeScript(() => {
      const input = document.querySelector('[role="dialog"] input[type="date"]');
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, "2026-05-04");
      input.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await waitFor(async () => (await colours()) > 1, { what: "the typed date to show" });
    // The date is an edit, so closing asks first.
    await app.driver.actions().sendKeys("\uE00C").perform();
    await (await button("Discard", "//*[@role='alertdialog']")).click();
    await dialogGone();
  });

  test("summarizes the live board through the local model", async () => {
    ollama.answer({ summary: "Two tasks are in progress.", highlights: ["Fix login carries a regression label"] });
    await (await button("SummarizeAI")).click();
    await waitForText(app.driver, "Two tasks are in progress.");
    await waitForText(app.driver, "Fix login carries a regression label");
    const [call] = ollama.calls();
    assert.equal(call.json.stream, false);
    const prompt = call.json.messages.at(-1).content;
    assert.ok(prompt.includes("Fix login") && prompt.includes("Check export"), prompt);
    const shot = await pageScreenshot(app.driver);
    writeFileSync(join(screenshotDir(), "kanban-summary.png"), shot, "base64");
  });

  test("a board of 300 cards opens at the top and stays there through a search", async () => {
    const notes = "checkout payment gateway retry session token cart invoice timeout refund window login ".repeat(4);
    await app.driver.executeScript(
      (key, notes) => {
        const at = (k) => new Date(Date.UTC(2026, 0, 1) + k * 60_000).toISOString();
        const card = (k) => ({
          id: `many-${k}`,
          title: `Gateway task ${k}`,
          notes,
          taskType: "Task",
          priority: "Low",
          labels: ["sprint-1", "backlog"],
          dueDate: null,
          column: ["todo", "in-progress", "done"][k % 3],
          createdAt: at(k),
          evidenceIds: [],
          attachments: [],
          pinned: false,
          deletedAt: null,
        });
        localStorage.setItem(key, JSON.stringify(Array.from({ length: 300 }, (_, k) => card(k))));
      },
      STORAGE_KEY,
      notes,
    );
    await app.driver.get(`${APP_ORIGIN}/kanban`);
    await waitFor(async () => (await app.driver.findElements(By.css('[data-card-id="many-0"]'))).length === 1, { what: "the first card" });
    // Cards far taller than their estimate are measured over a few frames.
    const tops = async () => {
      const seen = [];
      for (let k = 0; k < 8; k++) {
        seen.push(await app.driver.executeScript('return document.querySelector("[data-scroll-box]").scrollTop'));
        await delay(100);
      }
      return seen;
    };
    assert.deepEqual(await tops(), Array(8).fill(0), "the board opens at the top");

    const field = await app.driver.findElement(By.css('input[aria-label="Search tasks"]'));
    const searched = (text) =>
      waitFor(async () => (await app.driver.executeScript('return document.querySelector("[data-slot=kanban-columns]").dataset.search')) === text, {
        what: `the board filtered by "${text}"`,
      });
    await field.sendKeys("task 2");
    await searched("task 2");
    await field.sendKeys(...Array(6).fill("\uE003"));
    await searched("");
    assert.deepEqual(await tops(), Array(8).fill(0), "a cleared search leaves the board where it was");
  });
});
