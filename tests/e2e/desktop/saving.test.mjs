import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By } from "selenium-webdriver";

import { APP_ORIGIN, enterWorkspace, freshHome, launchApp, pageScreenshot, screenshotDir, sql, store, waitFor } from "./harness.mjs";

// SQLite itself refuses every write to `table`, as a locked or full disk would.
async function refuseWrites(app, table) {
  for (const when of ["INSERT", "UPDATE"]) {
    await sql(app, "execute", `CREATE TRIGGER refuse_${when.toLowerCase()}_${table} BEFORE ${when} ON ${table} BEGIN SELECT RAISE(ABORT, 'refused'); END`);
  }
}

async function acceptWrites(app, table) {
  for (const when of ["insert", "update"]) await sql(app, "execute", `DROP TRIGGER refuse_${when}_${table}`);
}

const storedData = async (app, table, id) => {
  const [row] = await sql(app, "select", `SELECT data FROM ${table} WHERE id = $1`, [id]);
  return row && JSON.parse(row.data);
};

// Stores a record through the page's own storage provider.
const time = new Date().toISOString();
const evidenceCase = (id, notes) => ({ id, name: `Case ${id}`, notes, pinned: false, createdAt: time, updatedAt: time, deletedAt: null });
const article = (id, content) => ({
  id,
  title: `Article ${id}`,
  content,
  categoryId: "testing-guides",
  order: 0,
  tags: [],
  author: "You",
  status: "draft",
  pinned: false,
  favorite: false,
  isTemplate: false,
  links: [],
  attachments: [],
  createdAt: time,
  updatedAt: time,
  viewedAt: time,
  deletedAt: null,
});

const textOf = (app, css) => app.driver.executeScript((selector) => document.querySelector(selector)?.textContent ?? null, css);
const element = (app, css) => waitFor(async () => (await app.driver.findElements(By.css(css)))[0], { what: css });

async function openNotes(app, caseId) {
  await app.driver.get(`${APP_ORIGIN}/evidence?case=${caseId}`);
  const tab = await waitFor(async () => (await app.driver.findElements(By.xpath("//*[@role='tab'][normalize-space(.)='Notes']")))[0], { what: "the Notes tab" });
  await tab.click();
  const editor = await element(app, "[aria-label=Notes][contenteditable]");
  await editor.click();
  return editor;
}

async function openArticle(app, id) {
  await app.driver.get(`${APP_ORIGIN}/knowledge?article=${id}`);
  const content = await element(app, "textarea[aria-label='Content']");
  await waitFor(async () => (await app.driver.findElement(By.css("input[aria-label='Title']")).getAttribute("value")) === `Article ${id}`, {
    what: "the article in the editor",
  });
  // The caret at the end, where typing goes on.
  await app.driver.executeScript((area) => {
    area.focus();
    area.setSelectionRange(area.value.length, area.value.length);
  }, content);
  return content;
}

// Types `text`, then follows a sidebar link in the same moment; resolves the
// time between the last input and the click, as the page measured it.
async function typeThenLeave(app, target, text, linkLabel) {
  await app.driver.executeScript(() => {
    window.__lastInput = 0;
    document.addEventListener("input", () => (window.__lastInput = performance.now()), true);
  });
  await target.sendKeys(text);
  return app.driver.executeScript((label) => {
    const link = [...document.querySelectorAll("nav a")].find((a) => a.textContent.trim() === label);
    link.click();
    return performance.now() - window.__lastInput;
  }, linkLabel);
}

describe("saving edits on the desktop", () => {
  let app;
  before(async () => {
    app = await launchApp({ home: freshHome() });
    await enterWorkspace(app);
    await store(app, "saveEvidenceCase", evidenceCase("refused", "<p>before</p>"));
    await store(app, "saveEvidenceCase", evidenceCase("left", "<p>before</p>"));
    await store(app, "saveKnowledgeArticle", article("kb-refused", "before"));
    await store(app, "saveKnowledgeArticle", article("kb-left", "before"));
  });
  after(() => app?.quit());

  test("notes SQLite refuses never show as saved, stay in the editor, and are stored by Retry once it accepts", async () => {
    const editor = await openNotes(app, "refused");
    await refuseWrites(app, "evidence_cases");
    await editor.sendKeys(" typed while refused");
    await waitFor(async () => (await textOf(app, "[data-slot=notes-saved]")).startsWith("Not saved"), { what: "the notes marked not saved" });
    assert.doesNotMatch(await textOf(app, "[data-slot=notes-saved]"), /^Saved/);
    writeFileSync(join(screenshotDir(), "notes-not-saved.png"), Buffer.from(await pageScreenshot(app.driver), "base64"));
    assert.match(await editor.getText(), /typed while refused/);
    assert.equal((await storedData(app, "evidence_cases", "refused")).notes, "<p>before</p>");

    await acceptWrites(app, "evidence_cases");
    await (await element(app, "[data-slot=not-saved] button")).click();
    await waitFor(async () => /^Saved \d{1,2}:\d{2}/.test(await textOf(app, "[data-slot=notes-saved]")), { what: "the notes saved" });
    assert.match((await storedData(app, "evidence_cases", "refused")).notes, /typed while refused/);

    await app.driver.navigate().refresh();
    const reopened = await openNotes(app, "refused");
    assert.match(await reopened.getText(), /typed while refused/);
  });

  test("article text SQLite refuses never shows as saved, stays, and is stored by the next change once it accepts", async () => {
    const content = await openArticle(app, "kb-refused");
    await refuseWrites(app, "knowledge_articles");
    await content.sendKeys(" typed while refused");
    await waitFor(async () => (await textOf(app, "[data-slot=article-editor] [role=status]")).startsWith("Not saved"), {
      what: "the article marked not saved",
    });
    assert.equal(await content.getAttribute("value"), "before typed while refused");
    writeFileSync(join(screenshotDir(), "article-not-saved.png"), Buffer.from(await pageScreenshot(app.driver), "base64"));
    assert.equal((await storedData(app, "knowledge_articles", "kb-refused")).content, "before");

    await acceptWrites(app, "knowledge_articles");
    await content.sendKeys(", then more");
    await waitFor(async () => (await textOf(app, "[data-slot=article-editor] [role=status]")) === "Saved", { what: "the article saved" });
    assert.equal((await storedData(app, "knowledge_articles", "kb-refused")).content, "before typed while refused, then more");

    await app.driver.navigate().refresh();
    const reopened = await openArticle(app, "kb-refused");
    assert.equal(await reopened.getAttribute("value"), "before typed while refused, then more");
  });

  // The write leaves as the editor goes: read once the next page shows, before
  // the autosave's own delay could have run out, the text is stored.
  test("leaving the page right after typing keeps notes and article text", async () => {
    const editor = await openNotes(app, "left");
    const notesGap = await typeThenLeave(app, editor, " typed and left", "Dashboard");
    assert.ok(notesGap < 100, `left ${notesGap} ms after typing`);
    await element(app, "[data-slot=dashboard-hero]");
    assert.match((await storedData(app, "evidence_cases", "left")).notes, /typed and left/);

    const content = await openArticle(app, "kb-left");
    const articleGap = await typeThenLeave(app, content, " typed and left", "Evidence Vault");
    assert.ok(articleGap < 100, `left ${articleGap} ms after typing`);
    await element(app, "[data-slot=evidence-workspace]");
    assert.equal((await storedData(app, "knowledge_articles", "kb-left")).content, "before typed and left");
  });
});
