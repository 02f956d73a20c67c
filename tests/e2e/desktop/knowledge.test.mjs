import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By } from "selenium-webdriver";

import { APP_ORIGIN, enterWorkspace, freshHome, launchApp, mouseClick, mouseDrag, pageOverflows, sql, waitFor, windowGeometry } from "./harness.mjs";

async function storedArticles(app) {
  return (await sql(app, "select", "SELECT data FROM knowledge_articles")).map((row) => JSON.parse(row.data));
}

function xdotool(...args) {
  execFileSync("xdotool", args.map(String));
}

// With TEVARION_E2E_SHOTS set to a folder, the screen is saved there under `name`.
function screenshot(name) {
  const folder = process.env.TEVARION_E2E_SHOTS;
  if (folder) execFileSync("import", ["-window", "root", join(folder, `${name}.png`)]);
}

describe("the Knowledge Hub on the desktop", () => {
  const home = freshHome();
  let app;
  let view;

  const click = (css, options) => mouseClick(app.driver, view, css, options);
  const drag = (fromCss, toCss, fy) => mouseDrag(app.driver, view, fromCss, toCss, { fy });

  async function menuItem(text) {
    const xpath = `//*[@role='menuitem'][normalize-space(.)='${text}']`;
    await waitFor(async () => (await app.driver.findElements(By.xpath(xpath))).length > 0, { what: `the menu item "${text}"` });
    await app.driver.findElement(By.xpath(xpath)).click();
  }

  // Real key presses into the focused element.
  function type(text, ...keys) {
    if (text) xdotool("type", "--delay", 20, text);
    for (const key of keys) xdotool("key", key);
  }

  const categoryCss = (id) => `[data-category-id="${id}"]`;
  const headerCss = (id) => `${categoryCss(id)} [data-slot="category-header"]`;
  const rowCss = (categoryId, articleId) => `[data-row-key="${categoryId}:${articleId}"]`;

  function rows(categoryId) {
    return app.driver.executeScript(
      (selector) => Array.from(document.querySelectorAll(`${selector} [data-article-id]`), (row) => row.textContent),
      categoryCss(categoryId),
    );
  }
  function shownCategoryIds() {
    return app.driver.executeScript(() => Array.from(document.querySelectorAll("[data-category-id]"), (block) => block.dataset.categoryId));
  }

  // A closing dialog's overlay still takes the pointer (and a right-click on
  // it opens the web view's own menu).
  async function dialogClosed() {
    await waitFor(async () => (await app.driver.findElements(By.css("[role='dialog'], [data-slot='dialog-overlay']"))).length === 0, {
      what: "the dialog to close",
    });
  }

  // A blank article from a category's menu, renamed from its row's menu.
  async function createArticle(categoryId, title) {
    await dialogClosed();
    await click(headerCss(categoryId), { button: 3 });
    await menuItem("Create Article");
    const blank = await waitFor(async () => (await app.driver.findElements(By.xpath("//button[normalize-space(.)='Blank Article']")))[0]);
    await blank.click();
    const id = await waitFor(
      () =>
        app.driver.executeScript(
          (selector) => document.querySelector(`${selector} [data-article-id][aria-current="page"]`)?.dataset.articleId ?? null,
          categoryCss(categoryId),
        ),
      { what: "the new article's row" },
    );
    await renameArticle(categoryId, id, title);
    return id;
  }

  async function renameArticle(categoryId, id, title) {
    await dialogClosed();
    await click(rowCss(categoryId, id), { button: 3 });
    await menuItem("Rename");
    await waitFor(() => app.driver.executeScript(() => document.activeElement?.getAttribute("aria-label") === "Article title"), {
      what: "the rename field to take the focus",
    });
    type("", "ctrl+a");
    type(title, "Return");
    await waitFor(async () => (await rows(categoryId)).includes(title), { what: `the row "${title}"` });
  }

  before(async () => {
    app = await launchApp({ home });
    await enterWorkspace(app);
    await app.driver.get(`${APP_ORIGIN}/knowledge`);
    await waitFor(async () => (await app.driver.findElements(By.css("nav[aria-label='Knowledge navigation']"))).length > 0, {
      what: "the knowledge navigation",
    });
    view = await windowGeometry(app);
    xdotool("windowactivate", "--sync", view.id);
  });
  after(() => app?.quit());

  let payments;
  const ids = {};

  test("fits the 800 × 600 window: a 260 px navigation, its bottom buttons in sight, nothing scrolling sideways", async () => {
    const layout = await app.driver.executeScript(() => {
      const nav = document.querySelector("nav[aria-label='Knowledge navigation']").getBoundingClientRect();
      const pane = document.querySelector("section[aria-label='Article']").getBoundingClientRect();
      const settings = Array.from(document.querySelectorAll("nav button")).find((b) => b.textContent.trim() === "Settings");
      return {
        viewport: [innerWidth, innerHeight],
        navWidth: nav.width,
        paneWidth: pane.width,
        settingsBottom: settings.getBoundingClientRect().bottom,
      };
    });
    assert.deepEqual(layout.viewport, [800, 600]);
    assert.equal(layout.navWidth, 260);
    assert.ok(layout.paneWidth > 150, `article pane is ${layout.paneWidth} px wide`);
    assert.equal(await pageOverflows(app.driver), false, "the page scrolls sideways");
    assert.equal(await pageOverflows(app.driver, { down: true }), false, "the page scrolls down");
    assert.ok(layout.settingsBottom <= 600, "the bottom of the navigation is out of sight");
    screenshot("knowledge-empty");
  });

  test("creates a category, revealed with the empty categories shown, and articles in it", async () => {
    await click("button[aria-label='New category']");
    await waitFor(() => app.driver.executeScript(() => document.activeElement?.placeholder === "e.g. Payments"), {
      what: "the category name field",
    });
    screenshot("knowledge-category-dialog");
    type("Payments", "Return");
    payments = await waitFor(
      () => app.driver.executeScript(() => document.querySelector("[data-category-id^='cat-']")?.dataset.categoryId ?? null),
      { what: "the new category" },
    );
    assert.equal((await shownCategoryIds()).length, 17, "empty categories are not shown");
    const [category] = await sql(app, "select", "SELECT data FROM knowledge_categories WHERE id = $1", [payments]);
    assert.deepEqual(
      (({ name, icon, color, builtin, order }) => ({ name, icon, color, builtin, order }))(JSON.parse(category.data)),
      { name: "Payments", icon: "Folder", color: "orange", builtin: false, order: 16 },
    );

    for (const title of ["Alpha", "Beta", "Gamma"]) ids[title] = await createArticle(payments, title);
    assert.deepEqual(await rows(payments), ["Alpha", "Beta", "Gamma"]);

    // "n" outside any field: a blank article in the first category.
    await click("[data-slot='article-attachments']", { fx: 0.9 });
    xdotool("key", "n");
    const blank = await waitFor(async () => (await app.driver.findElements(By.xpath("//button[normalize-space(.)='Blank Article']")))[0], {
      what: "the New Article dialog",
    });
    await blank.click();
    ids.Delta = await waitFor(
      () => app.driver.executeScript(() => document.querySelector("[data-category-id='testing-guides'] [aria-current='page']")?.dataset.articleId),
      { what: "the article in Testing Guides" },
    );
    await renameArticle("testing-guides", ids.Delta, "Delta");
    screenshot("knowledge-articles");
  });

  test("drags a category above another, and articles between and into categories", async () => {
    // Only the two categories with articles, so both are in sight.
    await click("[data-slot='show-empty-toggle']");
    await waitFor(async () => (await shownCategoryIds()).join() === `testing-guides,${payments}`, { what: "the empty categories hidden" });

    // Payments' header onto the upper half of the first header.
    await drag(headerCss(payments), headerCss("testing-guides"), 0.2);
    await waitFor(async () => (await shownCategoryIds()).join() === `${payments},testing-guides`, { what: "Payments first" });

    // Onto the lower half of Beta: third in Payments, renumbered.
    await drag(rowCss("testing-guides", ids.Delta), rowCss(payments, ids.Beta), 0.8);
    await waitFor(async () => (await rows(payments)).join() === "Alpha,Beta,Delta,Gamma", { what: "Delta after Beta" });
    // The list shows the move before its writes land; if they never do, the
    // assertion below says what differs.
    let stored;
    await waitFor(
      async () => {
        stored = Object.fromEntries((await storedArticles(app)).map((a) => [a.title, a]));
        return ["Alpha", "Beta", "Delta", "Gamma"].every((t, index) => stored[t]?.categoryId === payments && stored[t].order === index);
      },
      { what: "the new order stored" },
    ).catch(() => {});
    assert.deepEqual(
      ["Alpha", "Beta", "Delta", "Gamma"].map((t) => [stored[t].categoryId, stored[t].order]),
      [
        [payments, 0],
        [payments, 1],
        [payments, 2],
        [payments, 3],
      ],
    );
    const [first] = await sql(app, "select", "SELECT data FROM knowledge_categories WHERE id = $1", [payments]);
    assert.equal(JSON.parse(first.data).order, 0);

    // Onto another category's header: the end of that category.
    await click("[data-slot='show-empty-toggle']");
    await waitFor(async () => (await shownCategoryIds()).length === 17, { what: "the empty categories shown" });
    await drag(rowCss(payments, ids.Gamma), headerCss("testing-guides"), 0.5);
    await waitFor(async () => (await rows("testing-guides")).join() === "Gamma", { what: "Gamma in Testing Guides" });
    assert.deepEqual(await rows(payments), ["Alpha", "Beta", "Delta"]);
    screenshot("knowledge-dragged");
  });

  test("archives an article and restores it to its place", async () => {
    await click(rowCss(payments, ids.Beta), { button: 3 });
    await menuItem("Delete");
    const confirm = await waitFor(async () => (await app.driver.findElements(By.xpath("//button[normalize-space(.)='Move to Archive']")))[0]);
    await confirm.click();
    await waitFor(async () => (await rows(payments)).join() === "Alpha,Delta", { what: "Beta gone from Payments" });

    await app.driver.findElement(By.xpath("//nav//button[starts-with(normalize-space(.), 'Archive')]")).click();
    const archivedTitles = () =>
      app.driver.executeScript(() => Array.from(document.querySelectorAll("ul[aria-label='Archived articles'] li p"), (p) => p.textContent));
    await waitFor(async () => (await archivedTitles()).join() === "Beta", { what: "Beta in the Archive" });
    const archived = await app.driver.findElement(By.css("ul[aria-label='Archived articles'] li"));
    screenshot("knowledge-archive");
    await archived.findElement(By.xpath(".//button[normalize-space(.)='Restore']")).click();
    await waitFor(async () => (await app.driver.findElements(By.xpath("//*[normalize-space(.)='Nothing in the archive.']"))).length > 0);
    await app.driver.findElement(By.xpath("//nav//button[starts-with(normalize-space(.), 'Archive')]")).click();
    await waitFor(async () => (await rows(payments)).join() === "Alpha,Beta,Delta", { what: "Beta back between Alpha and Delta" });
  });

  test("searches titles and category names, unfolding every match", async () => {
    await click("#knowledge-search-input");
    type("pay");
    await waitFor(async () => (await shownCategoryIds()).join() === payments, { what: "only Payments (its name matches)" });
    assert.deepEqual(await rows(payments), ["Alpha", "Beta", "Delta"]);
    type("", "ctrl+a");
    type("gam");
    await waitFor(async () => (await shownCategoryIds()).join() === "testing-guides", { what: "only Testing Guides" });
    assert.deepEqual(await rows("testing-guides"), ["Gamma"]);
    screenshot("knowledge-search");

    const log = (await sql(app, "select", "SELECT data FROM activity_log")).map((row) => JSON.parse(row.data).message).sort();
    assert.deepEqual(
      log,
      [
        'Archived Knowledge Hub article "Beta"',
        'Created Knowledge Hub article "Untitled"',
        'Created Knowledge Hub article "Untitled"',
        'Created Knowledge Hub article "Untitled"',
        'Created Knowledge Hub article "Untitled"',
        'Created Knowledge Hub category "Payments"',
        'Restored Knowledge Hub article "Beta"',
      ].sort(),
    );
  });
});
