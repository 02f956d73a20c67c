import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By, Key } from "selenium-webdriver";

import { APP_ORIGIN, dropFiles, enterWorkspace, freshHome, invoke, launchApp, pageOverflows, pageScreenshot, screenshotDir, waitFor, windowGeometry } from "./harness.mjs";

const DB = "sqlite:tevarion.db";

// Markup that must come out of the preview harmless.
const HOSTILE = [
  "<script>window.__ran = 'script'</script>",
  '<img src="nowhere.png" onerror="window.__ran = \'onerror\'" alt="bad">',
  '<iframe src="about:blank" onload="window.__ran = \'iframe\'"></iframe>',
  "<a href=\"javascript:window.__ran='link'\">trap</a>",
  '<u>underlined</u> <svg onload="window.__ran = \'svg\'"></svg>',
].join("\n");

async function storedArticles(app) {
  const result = await invoke(app.driver, "plugin:sql|select", { db: DB, query: "SELECT data FROM knowledge_articles", values: [] });
  assert.ok(result.ok, `select failed: ${result.message}`);
  return result.value.map((row) => JSON.parse(row.data));
}

const button = (app, name) =>
  waitFor(async () => (await app.driver.findElements(By.xpath(`//button[@aria-label='${name}' or normalize-space(.)='${name}']`)))[0], {
    what: `the button "${name}"`,
  });

// Drags `files` from a stand-in file manager onto the middle of `css`.
async function dragFiles(app, files, css) {
  const window = await windowGeometry(app);
  const box = await app.driver.executeScript((selector) => {
    const rect = document.querySelector(selector).getBoundingClientRect();
    return { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 };
  }, css);
  await dropFiles(files, Math.round(window.x + box.x), Math.round(window.y + box.y));
}

// The shown preview image's state, or null while there is none.
const previewImage = (app) =>
  app.driver.executeScript(() => {
    const image = document.querySelector('[data-slot="markdown-preview"] img[alt="shot.png"]');
    return image && image.complete ? { src: image.src, width: image.naturalWidth, height: image.naturalHeight } : null;
  });

describe("writing a knowledge article on the desktop", () => {
  const home = freshHome();
  const fixtures = join(home.root, "fixtures");
  const evidenceDir = join(home.dataDir, "evidence", "local-guest");
  let app;

  before(async () => {
    mkdirSync(fixtures, { recursive: true });
    execFileSync("convert", ["-size", "40x30", "xc:#3366cc", `png:${join(fixtures, "shot.png")}`]);
    writeFileSync(join(fixtures, "steps.txt"), "1. open\n2. click\n");
    app = await launchApp({ home });
    await enterWorkspace(app);
    await app.driver.get(`${APP_ORIGIN}/knowledge`);
    await waitFor(async () => (await app.driver.findElements(By.css("nav[aria-label='Knowledge navigation']"))).length > 0, {
      what: "the knowledge navigation",
    });
    const { id } = await windowGeometry(app);
    execFileSync("xdotool", ["windowactivate", "--sync", id]);
  });
  after(() => app?.quit());

  test("an article with a dropped image, an attachment and hostile markup is previewed safely and survives a reload", async () => {
    // From the keyboard: "n" opens New Article.
    execFileSync("xdotool", ["key", "--clearmodifiers", "n"]);
    await (await button(app, "Bug Investigation")).click();
    const title = await waitFor(async () => (await app.driver.findElements(By.css("input[aria-label='Title']")))[0], { what: "the editor" });
    await waitFor(async () => (await title.getAttribute("value")) === "Bug Investigation", { what: "the template's title" });
    await waitFor(async () => (await app.driver.findElements(By.css("[role='dialog']"))).length === 0, { what: "the dialog to close" });

    await title.sendKeys(" — login");
    const content = await app.driver.findElement(By.css("textarea[aria-label='Content']"));
    // A screenshot dragged in from the desktop onto the text; it goes in where the drop puts the caret.
    await dragFiles(app, [join(fixtures, "shot.png")], "textarea[aria-label='Content']");
    const imageId = await waitFor(
      async () => /!\[shot\.png\]\(kb-evidence:([0-9a-f-]{36})\)/.exec(await content.getAttribute("value"))?.[1],
      { what: "the dropped image's line" },
    );

    await app.driver.executeScript((area) => {
      area.focus();
      area.setSelectionRange(area.value.length, area.value.length);
    }, content);
    // Typed line by line: the driver types no line breaks.
    for (const line of [...HOSTILE.split("\n"), "", "[site](https://example.com/)"]) await content.sendKeys(line, Key.ENTER);

    // An attachment through the picker.
    await app.driver.findElement(By.css("#knowledge-attachment-input")).sendKeys(join(fixtures, "steps.txt"));
    await waitFor(async () => (await app.driver.findElements(By.xpath("//button[@aria-label='Download steps.txt']"))).length > 0, {
      what: "the attachment",
    });

    const saved = await waitFor(
      async () => {
        const [article] = await storedArticles(app);
        return article?.title === "Bug Investigation — login" && article.content.includes(imageId) && article.attachments.length === 1 && article;
      },
      { timeout: 5_000, what: "the article stored" },
    );
    assert.equal(saved.categoryId, "known-issues");
    assert.deepEqual(readFileSync(join(evidenceDir, imageId)), readFileSync(join(fixtures, "shot.png")));
    assert.deepEqual(
      saved.attachments.map(({ name, mimeType }) => ({ name, mimeType })),
      [{ name: "steps.txt", mimeType: "text/plain" }],
    );
    assert.equal(readFileSync(join(evidenceDir, saved.attachments[0].id), "utf8"), "1. open\n2. click\n");

    await (await button(app, "Split")).click();
    const image = await waitFor(() => previewImage(app), { what: "the preview's image" });
    assert.match(image.src, /^blob:tevarion:\/\/localhost\//);
    assert.deepEqual([image.width, image.height], [40, 30]);
    const preview = await app.driver.executeScript(() => {
      const root = document.querySelector('[data-slot="markdown-preview"]');
      return {
        ran: window.__ran ?? null,
        dangerous: root.querySelectorAll("script, iframe, svg[onload], [onerror], [onload], [onclick]").length,
        trap: root.querySelector("a")?.textContent === "trap" ? root.querySelector("a").getAttribute("href") : "missing",
        underline: root.querySelector("u")?.textContent ?? null,
        heading: root.querySelector("h1")?.textContent ?? null,
      };
    });
    assert.deepEqual(preview, { ran: null, dangerous: 0, trap: null, underline: "underlined", heading: "Bug Investigation — {Title}" });

    // Clicking the outside link leaves the app where it is.
    const links = await app.driver.executeScript(() =>
      Array.from(document.querySelectorAll('[data-slot="markdown-preview"] a'), (link) => {
        link.click();
        return link.textContent;
      }),
    );
    assert.deepEqual(links.sort(), ["site", "trap"]);
    assert.equal(await app.driver.getCurrentUrl(), `${APP_ORIGIN}/knowledge`);
    assert.equal(await app.driver.executeScript(() => window.__ran ?? null), null);

    writeFileSync(join(screenshotDir(), "knowledge-editor-split.png"), Buffer.from(await pageScreenshot(app.driver), "base64"));
    const layout = await app.driver.executeScript(() => ({
      viewport: [innerWidth, innerHeight],
      toolbarBottom: document.querySelector("[role='toolbar'][aria-label='Formatting']").getBoundingClientRect().bottom,
      attachBottom: document.querySelector('[data-slot="article-attachments"]').getBoundingClientRect().bottom,
    }));
    assert.deepEqual(layout.viewport, [800, 600]);
    assert.equal(await pageOverflows(app.driver), false);
    assert.ok(layout.attachBottom <= 600, `the attachment bar ends at ${layout.attachBottom}`);

    await app.driver.navigate().refresh();
    const reloaded = await waitFor(async () => (await app.driver.findElements(By.css("input[aria-label='Title']")))[0], { what: "the editor after the reload" });
    assert.equal(await reloaded.getAttribute("value"), "Bug Investigation — login");
    assert.equal(await app.driver.findElement(By.css("textarea[aria-label='Content']")).getAttribute("value"), saved.content);
    await (await button(app, "Preview")).click();
    const again = await waitFor(() => previewImage(app), { what: "the image after the reload" });
    assert.deepEqual([again.width, again.height], [40, 30]);
    assert.ok(await button(app, "Download steps.txt"));
  });
});
