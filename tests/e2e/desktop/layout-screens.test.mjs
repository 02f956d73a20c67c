// Inside the pages at the default 800×600 window: tools with a result, the
// image preview, the article editor in Split view, the run screen, Settings,
// the open suite's case table.
// Each screen is audited in the page: nothing runs past its box or the window,
// every visible control is what a click on its centre reaches, and no table
// value of one word breaks over lines. Screenshots land in
// screenshotDir()/layout-screens, to be looked at.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By } from "selenium-webdriver";

import { checkoutCase, checkoutSuite, loginCase, loginSuite } from "./fixtures.mjs";
import { APP_ORIGIN, clickButton, clickXpath, freshHome, launchApp, mouseClick, screenshot, screenshotDir, store, waitFor, waitForText, windowGeometry } from "./harness.mjs";

const SHOTS = join(screenshotDir(), "layout-screens");
const SUITE_ID = "suite-layout";

const SUITE = loginSuite(SUITE_ID, [
  loginCase("TC-001", "Valid password signs in and lands on the dashboard with the last visited project"),
  loginCase("TC-002", "Wrong password is refused"),
  loginCase("TC-003", "Locked account"),
]);

// Every severity and priority, with the longest categories, for the case table.
const MIXED_SUITE_ID = "suite-layout-mixed";
const MIXED_SUITE = checkoutSuite(MIXED_SUITE_ID, [
  checkoutCase("TC-001", "Paying with a saved card", { category: "Accessibility", severity: "Critical", priority: "High" }),
  checkoutCase("TC-002", "Paying with an expired card is refused", { category: "Integration", severity: "Trivial", priority: "Medium" }),
  checkoutCase("TC-003", "Coupon", { category: "Exploratory", severity: "Minor", priority: "Low" }),
  checkoutCase("TC-004", "Cart total rounds on /checkout/summary?currency=EUR&amount=10.005", { category: "Regression", severity: "Major", priority: "Low" }),
]);

// What is wrong on screen, measured in the page, inside `scope` (a dialog, or
// the whole page when none is open).
function audit(driver, scope = null) {
  return driver.executeScript(function (scope) {
    const root = (scope && document.querySelector(scope)) || document.body;
    const problems = [];
    const name = (element) =>
      `${element.tagName.toLowerCase()}${element.dataset.slot ? `[${element.dataset.slot}]` : ""} "${(element.getAttribute("aria-label") || element.textContent || "").trim().slice(0, 40)}"`;
    const shown = (element) => element.getClientRects().length > 0 && getComputedStyle(element).visibility !== "hidden";
    const clips = (style) => style.overflowX !== "visible" || style.overflowY !== "visible";
    // The part of an element not clipped away by its scrolling ancestors or the window.
    function visiblePart(element) {
      let { left, top, right, bottom } = element.getBoundingClientRect();
      for (let box = element.parentElement; box; box = box.parentElement) {
        if (!clips(getComputedStyle(box))) continue;
        // Inside its borders and scrollbars: what is scrolled under those is out of sight.
        const outer = box.getBoundingClientRect();
        const innerLeft = outer.left + box.clientLeft;
        const innerTop = outer.top + box.clientTop;
        left = Math.max(left, innerLeft);
        top = Math.max(top, innerTop);
        right = Math.min(right, innerLeft + box.clientWidth);
        bottom = Math.min(bottom, innerTop + box.clientHeight);
      }
      return { left: Math.max(left, 0), top: Math.max(top, 0), right: Math.min(right, innerWidth), bottom: Math.min(bottom, innerHeight) };
    }
    const insideClipping = (element) => {
      for (let box = element.parentElement; box && box !== document.body; box = box.parentElement) if (clips(getComputedStyle(box))) return true;
      return false;
    };

    for (const element of root.querySelectorAll("*")) {
      if (!shown(element) || element.closest("[data-sonner-toaster]")) continue;
      const rect = element.getBoundingClientRect();
      if (rect.width < 2 || rect.height < 2) continue;
      // Past the window, where nothing scrolls it back.
      if (!insideClipping(element) && (rect.right > innerWidth + 1 || rect.left < -1)) problems.push(`${name(element)} runs past the window`);
      const style = getComputedStyle(element);
      // Clipped content, unless it ends in an ellipsis and shows whole on hover.
      if (
        (style.overflowX === "hidden" || style.overflowX === "clip") &&
        element.scrollWidth > element.clientWidth + 1 &&
        !(style.textOverflow === "ellipsis" && element.closest("[title]"))
      )
        problems.push(`${name(element)} cuts its content (${element.scrollWidth} in ${element.clientWidth} px)`);
      // Text running out of a box that does not clip.
      for (const node of element.childNodes) {
        if (node.nodeType !== Node.TEXT_NODE || !node.textContent.trim() || clips(style)) continue;
        const range = document.createRange();
        range.selectNodeContents(node);
        const text = range.getBoundingClientRect();
        if (text.right > rect.right + 1 || text.left < rect.left - 1) problems.push(`the text of ${name(element)} runs out of its box`);
      }
    }

    const controls = root.querySelectorAll("button, a[href], input:not([type=hidden]), textarea, select, [role=button], [role=tab], [role=checkbox], [role=switch]");
    for (const control of controls) {
      if (!shown(control) || control.closest("[data-sonner-toaster]")) continue;
      const part = visiblePart(control);
      if (part.right - part.left < 4 || part.bottom - part.top < 4) continue;
      const x = (part.left + part.right) / 2;
      const y = (part.top + part.bottom) / 2;
      const hit = document.elementFromPoint(x, y);
      if (!hit || control === hit || control.contains(hit)) continue;
      if (hit instanceof HTMLLabelElement && hit.control === control) continue;
      // A disabled button takes no pointer: the point finds the box it stands in.
      if (getComputedStyle(control).pointerEvents === "none" && hit.contains(control)) continue;
      // The overlay scrollbar along a scroll box's bottom or right edge lies over
      // the content scrolled under it.
      if (hit.contains(control) && clips(getComputedStyle(hit))) {
        const edge = hit.getBoundingClientRect();
        const onBar = (hit.scrollHeight > hit.clientHeight && x > edge.right - 24) || (hit.scrollWidth > hit.clientWidth && y > edge.bottom - 24);
        if (onBar) continue;
      }
      // Content scrolled behind a page's sticky action bar is out of sight, not covered.
      if (hit.closest("[data-slot=action-bar]") && !control.closest("[data-slot=action-bar]")) continue;
      problems.push(`${name(control)} at ${Math.round(x)},${Math.round(y)} is covered by ${name(hit)}`);
    }

    for (const cell of root.querySelectorAll("td, th")) {
      if (!shown(cell)) continue;
      const walker = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const text = node.textContent.trim();
        if (!text || /\s/.test(text)) continue;
        const range = document.createRange();
        range.selectNodeContents(node);
        const lines = new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top / 4)));
        if (lines.size > 1) problems.push(`the value "${text.slice(0, 30)}" breaks over ${lines.size} lines`);
      }
    }
    return [...new Set(problems)];
  }, scope);
}

async function assertFits(app, shot, scope) {
  // A result just drawn may still be laid out; what stays wrong is the fault.
  let problems = [];
  await waitFor(async () => (problems = await audit(app.driver, scope)).length === 0, { timeout: 3_000, what: `${shot} to settle` }).catch(() => {});
  await screenshot(app, join(SHOTS, `${shot}.png`));
  assert.deepEqual(problems, [], `${shot}: what is wrong on screen`);
}

async function openTool(app, id) {
  // In the default window the list is folded to its rail.
  await clickXpath(app.driver, `//*[@data-slot='tool-rail']//button[@aria-label=${JSON.stringify(toolNames[id])}]`, `the tool ${id} on the rail`);
  await waitFor(async () => (await app.driver.findElement(By.id("tool-panel-title")).getText()) === toolNames[id], { what: `the tool ${id}` });
}

// The panel scrolled to the result's table, as a user scrolls to read it.
const showResult = (app) => app.driver.executeScript(() => document.querySelector("[data-slot=tool-panel] table").scrollIntoView({ block: "start" }));

const toolNames = {
  "boundary-values": "Boundary Values",
  "test-data": "Test Data Generator",
  "timestamp-converter": "Timestamp Converter",
  "json-formatter": "JSON Formatter",
  "json-diff": "JSON Diff",
  "regex-tester": "Regex Tester",
  "jwt-decoder": "JWT Decoder",
  "lorem-ipsum": "Lorem Ipsum Generator",
  "image-test-data": "Image Test Data Generator",
  "uuid-generator": "UUID Generator",
  "bug-report": "Bug Report Template",
  "media-compressor": "Media Compressor",
  "file-generator": "File Generator",
  alarm: "Alarm",
};

const base64url = (value) => Buffer.from(JSON.stringify(value)).toString("base64url");
const TOKEN = `${base64url({ alg: "HS256", typ: "JWT" })}.${base64url({ sub: "user-1234567890", role: "qa", exp: 1893456000 })}.c2lnbmF0dXJl`;

// Each tool with a small input, the button that makes its result, and whether
// the result adds to the panel (a live preview is there from the start).
const TOOL_RESULTS = [
  { id: "json-formatter", fill: [["textarea[aria-label='JSON input']", '{"id": 1, "name": "Ada Lovelace-Byron", "tags": ["a", "b"]}']], press: "Format" },
  {
    id: "json-diff",
    fill: [
      ["//label[normalize-space(.)='Before']/following::textarea[1]", '{"id": 1, "name": "Ada", "tags": ["a"]}'],
      ["//label[normalize-space(.)='After']/following::textarea[1]", '{"id": 2, "name": "Ada", "tags": ["a", "b"], "role": "qa"}'],
    ],
    press: "Compare",
  },
  {
    id: "regex-tester",
    typed: true,
    fill: [
      ["//label[normalize-space(.)='Pattern']/following::input[1]", "(\\d{4})-(\\d{2})-(\\d{2})"],
      ["//label[normalize-space(.)='Test string']/following::textarea[1]", "Released 2026-07-07, patched 2026-07-09."],
    ],
  },
  { id: "jwt-decoder", fill: [["textarea[aria-label='JWT token']", TOKEN]], press: "Decode" },
  { id: "timestamp-converter", typed: true, fill: [["//label[normalize-space(.)='Timestamp or date']/following::input[1]", "1751848200"]] },
  { id: "lorem-ipsum", press: "Generate" },
  { id: "image-test-data", press: "Generate" },
  { id: "uuid-generator", press: "Generate" },
  { id: "bug-report", fill: [["//label[normalize-space(.)='Title']/following::input[1]", "Checkout fails after the second factor is entered"]], grows: false },
];

describe("screens inside the pages at 800×600", () => {
  const home = freshHome();
  // Where the app's save dialog answers in test builds.
  const savePath = join(home.root, "chosen", "generated.txt");
  home.env.TEVARION_TEST_SAVE_PATH = savePath;
  const evidenceDir = join(home.dataDir, "evidence", "local-guest");
  let app;

  before(async () => {
    mkdirSync(evidenceDir, { recursive: true });
    mkdirSync(join(home.root, "chosen"), { recursive: true });
    const photo = join(home.root, "photo.png");
    execFileSync("convert", ["-size", "4000x3000", "xc:#3366cc", photo]);
    copyFileSync(photo, join(evidenceDir, "item-photo"));
    app = await launchApp({ home });
    const { width, height } = await windowGeometry(app);
    assert.deepEqual({ width, height }, { width: 800, height: 600 });
    await waitForText(app.driver, "Launch Workspace");
    await clickButton(app, "Launch Workspace");
    await waitFor(() => app.driver.executeScript(() => Boolean(window.__TEVARION_STORAGE__)), { what: "the storage hook" });
    await store(app, "saveTestSuite", SUITE);
    await store(app, "saveTestSuite", MIXED_SUITE);
    const time = new Date().toISOString();
    await store(app, "saveEvidenceCase", {
      id: "case-layout",
      name: "Checkout 2FA with a case name long enough to be cut",
      notes: "",
      pinned: false,
      createdAt: time,
      updatedAt: time,
      deletedAt: null,
    });
    await store(app, "saveEvidenceItem", {
      id: "item-photo",
      caseId: "case-layout",
      name: "photo.png",
      kind: "image",
      mimeType: "image/png",
      size: 1,
      width: 4000,
      height: 3000,
      thumbnailDataUrl: null,
      links: [],
      createdAt: time,
    });
  });
  after(() => app?.quit());

  test("the Toolbox folds its list to the rail, and tool results keep their values whole", async () => {
    await app.driver.get(`${APP_ORIGIN}/tools`);
    await waitFor(async () => (await app.driver.findElements(By.css("[data-slot=tool-rail]"))).length > 0, { what: "the Toolbox" });
    const folded = await app.driver.executeScript(() => ({
      list: Boolean(document.querySelector("[data-slot=tool-list]")?.getClientRects().length),
      rail: Boolean(document.querySelector("[data-slot=tool-rail]")?.getClientRects().length),
    }));
    assert.deepEqual(folded, { list: false, rail: true });

    await openTool(app, "boundary-values");
    await clickButton(app, "Generate");
    await waitFor(async () => (await app.driver.findElements(By.css("[data-slot=tool-panel] table"))).length > 0, { what: "the boundary table" });
    await showResult(app);
    await assertFits(app, "tool-boundary-values");

    await openTool(app, "test-data");
    await clickButton(app, "Generate");
    await waitFor(async () => (await app.driver.findElements(By.css("[data-slot=tool-panel] table"))).length > 0, { what: "the test data table" });
    await showResult(app);
    await assertFits(app, "tool-test-data");

    // Shown again on request, the list gives names cut short their whole text on hover.
    await clickXpath(app.driver, "//*[@data-slot='tool-rail']//button[@aria-label='Show sidebar']", "Show sidebar");
    const cut = await app.driver.executeScript(() =>
      [...document.querySelectorAll("[data-slot=tool-row] span.truncate")].filter((span) => span.scrollWidth > span.clientWidth && span.title !== span.textContent).map((span) => span.textContent),
    );
    assert.deepEqual(cut, []);
    await assertFits(app, "tools-list-shown");
  });

  test("every tool with a result fits the panel, its result brought into view", async () => {
    await app.driver.get(`${APP_ORIGIN}/tools`);
    await waitFor(async () => (await app.driver.findElements(By.css("[data-slot=tool-rail]"))).length > 0, { what: "the Toolbox" });
    const panelSize = () => app.driver.executeScript(() => document.querySelector("[data-slot=tool-panel]").querySelectorAll("*").length);
    for (const { id, fill = [], press, typed = false, grows = true } of TOOL_RESULTS) {
      await openTool(app, id);
      const before = await panelSize();
      for (const [where, text] of fill) {
        const field = await app.driver.findElement(where.startsWith("//") ? By.xpath(where) : By.css(where));
        await field.clear();
        await field.sendKeys(text);
      }
      if (press) await clickXpath(app.driver, `//*[@data-slot='tool-panel']//button[normalize-space(.)='${press}']`, `${id}: ${press}`);
      if (grows) await waitFor(async () => (await panelSize()) > before, { what: `the result of ${id}` });
      if (typed) {
        // An answer drawn while typing is brought up beside the field, which keeps the focus and stays in view.
        const seen = await waitFor(
          () =>
            app.driver.executeScript(() => {
              const panel = document.querySelector("[data-slot=tool-panel]");
              const box = panel.getBoundingClientRect();
              const field = document.activeElement.getBoundingClientRect();
              const inPanel = panel.contains(document.activeElement) && field.top >= box.top && field.bottom <= box.bottom;
              return inPanel && (panel.scrollHeight <= panel.clientHeight + 1 || panel.scrollTop > 0);
            }),
          { what: `${id}: the answer in view beside the field`, timeout: 3_000 },
        ).catch(() => false);
        assert.equal(seen, true, `${id}: the answer is out of sight, or the field typed in left the view`);
      }
      if (press) {
        // A result past the panel's fold scrolled the panel to it.
        const seen = await waitFor(
          () =>
            app.driver.executeScript(() => {
              const panel = document.querySelector("[data-slot=tool-panel]");
              return panel.scrollHeight <= panel.clientHeight + 1 || panel.scrollTop > 0;
            }),
          { what: `${id}: the result in view`, timeout: 3_000 },
        ).catch(() => false);
        assert.equal(seen, true, `${id}: the result is out of sight`);
      }
      await assertFits(app, `tool-${id}`);
    }
  });

  test("the Media Compressor, File Generator and Alarm fit the panel before and after their result", async () => {
    await app.driver.get(`${APP_ORIGIN}/tools`);
    await waitFor(async () => (await app.driver.findElements(By.css("[data-slot=tool-rail]"))).length > 0, { what: "the Toolbox" });

    await openTool(app, "media-compressor");
    await assertFits(app, "tool-media-compressor-empty");
    // A picked image, as the drop zone's file picker hands it over.
    await app.driver.executeAsyncScript((done) => {
      const canvas = document.createElement("canvas");
      canvas.width = 1600;
      canvas.height = 900;
      const paint = canvas.getContext("2d");
      paint.fillStyle = "#3366cc";
      paint.fillRect(0, 0, 1600, 900);
      paint.fillStyle = "#ffcc00";
      paint.fillRect(200, 200, 800, 400);
      canvas.toBlob((blob) => {
        const input = document.querySelector("input[type=file][aria-label='Drop an image or click to browse']");
        const transfer = new DataTransfer();
        transfer.items.add(new File([blob], "screenshot-of-the-checkout-page.png", { type: "image/png" }));
        input.files = transfer.files;
        input.dispatchEvent(new Event("change", { bubbles: true }));
        done();
      }, "image/png");
    });
    await waitFor(() => app.driver.executeScript(() => document.querySelector("img[alt='Original preview']")?.complete === true), { what: "the chosen image" });
    await assertFits(app, "tool-media-compressor-chosen");
    await clickXpath(app.driver, "//*[@data-slot='tool-panel']//button[normalize-space(.)='Compress']", "Compress");
    await waitFor(() => app.driver.executeScript(() => document.querySelector("img[alt='Compressed preview']")?.complete === true), {
      what: "the compressed image",
      timeout: 20_000,
    });
    await assertFits(app, "tool-media-compressor");

    await openTool(app, "file-generator");
    await assertFits(app, "tool-file-generator-empty");
    await clickXpath(app.driver, "//*[@data-slot='tool-panel']//button[normalize-space(.)='Generate File']", "Generate File");
    await waitFor(async () => (await app.driver.findElements(By.css("[data-slot=generated-file]"))).length > 0, { what: "the generated file" });
    await assertFits(app, "tool-file-generator");
    // Its Download goes through the app's save path, and the file lands whole.
    await clickXpath(app.driver, "//*[@data-slot='generated-file']//button[normalize-space(.)='Download']", "Download");
    await waitFor(() => existsSync(savePath) && statSync(savePath).size === 1024, { what: "the generated file on disk" });

    await openTool(app, "alarm");
    await assertFits(app, "tool-alarm-empty");
    // Two hours from now, so it never rings while the screen is checked.
    await app.driver.executeScript(() => {
      const field = document.querySelector("[data-slot=tool-panel] input[type=time]");
      const hour = String((new Date().getHours() + 2) % 24).padStart(2, "0");
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, `${hour}:30`);
      field.dispatchEvent(new Event("input", { bubbles: true }));
    });
    const label = await app.driver.findElement(By.xpath("//*[@data-slot='tool-panel']//label[normalize-space(.)='Label']/following::input[1]"));
    await label.sendKeys("Stand-up with the whole payments team");
    await clickButton(app, "Add Alarm");
    await waitFor(async () => (await app.driver.findElements(By.css("ul[aria-label=Alarms] li"))).length > 0, { what: "the alarm in the list" });
    await assertFits(app, "tool-alarm");
  });

  test("a landscape image's preview leaves its details and buttons whole and clickable", async () => {
    await app.driver.get(`${APP_ORIGIN}/evidence`);
    await clickXpath(app.driver, "//*[normalize-space(.)='Checkout 2FA with a case name long enough to be cut'][not(*)]", "the case");
    await clickXpath(app.driver, "//table[@aria-label='Files']//span[text()='photo.png']", "the photo");
    await waitFor(
      () => app.driver.executeScript(() => document.querySelector("[data-slot=evidence-preview] img")?.complete === true),
      { what: "the image in the preview" },
    );
    const boxes = await app.driver.executeScript(() => {
      const box = (selector) => {
        const { top, bottom, width, height } = document.querySelector(selector).getBoundingClientRect();
        return { top, bottom, width, height };
      };
      return { media: box("[data-slot=preview-media]"), details: box("[data-slot=evidence-preview] dl"), popup: box("[data-slot=evidence-preview]") };
    });
    assert.ok(boxes.media.bottom <= boxes.details.top, `the image (bottom ${boxes.media.bottom}) reaches into the details (top ${boxes.details.top})`);
    assert.ok(boxes.popup.bottom <= 600, "the preview ends inside the window");
    await assertFits(app, "evidence-preview", "[data-slot=evidence-preview]");
    // A click on Zoom in zooms.
    await app.driver.findElement(By.css("[data-slot=evidence-preview] button[aria-label='Zoom in']")).click();
    const zoom = await app.driver.executeScript(() => document.querySelector("[data-slot=evidence-preview] img").style.transform);
    assert.match(zoom, /scale\(1\.25\)/);
  });

  test("the article editor's Split view stacks its panes where two columns are too narrow, and the navigation folds", async () => {
    await app.driver.get(`${APP_ORIGIN}/knowledge`);
    await waitFor(async () => (await app.driver.findElements(By.css("[data-slot=knowledge-nav]"))).length > 0, { what: "the knowledge navigation" });
    await app.driver.executeScript(() => document.activeElement?.blur());
    const { id } = await windowGeometry(app);
    execFileSync("xdotool", ["windowactivate", "--sync", id]);
    execFileSync("xdotool", ["key", "--clearmodifiers", "n"]);
    await clickButton(app, "Bug Investigation");
    await waitFor(async () => (await app.driver.findElements(By.css("[role='dialog']"))).length === 0, { what: "the dialog to close" });
    await clickButton(app, "Split");
    // The formatting toolbar keeps one row; the buttons that do not fit are in its More menu.
    const row = await app.driver.executeScript(() => {
      const toolbar = document.querySelector("[role=toolbar][aria-label=Formatting]");
      const buttons = [...toolbar.querySelectorAll("button")];
      const middle = (button) => {
        const { top, bottom } = button.getBoundingClientRect();
        return Math.round((top + bottom) / 2);
      };
      return { middles: [...new Set(buttons.map(middle))], formatting: toolbar.querySelectorAll("[data-format]").length };
    });
    assert.equal(row.middles.length, 1, `the toolbar stands on ${row.middles.length} rows`);
    await app.driver.findElement(By.css("button[aria-label='More formatting']")).sendKeys("\uE007");
    const more = await waitFor(async () => {
      const items = await app.driver.findElements(By.css("[role=menu] [role=menuitem]"));
      return items.length > 0 && items;
    }, { what: "the More formatting menu" });
    assert.equal(row.formatting + more.length, 15, "every formatting command is in the row or the menu");
    await assertFits(app, "knowledge-toolbar-more", "[role=menu]");
    await app.driver.actions().sendKeys("\uE00C").perform();
    await waitFor(async () => (await app.driver.findElements(By.css("[role=menu]"))).length === 0, { what: "the menu to close" });
    const panes = () =>
      app.driver.executeScript(() => {
        const text = document.querySelector("textarea[aria-label=Content]").getBoundingClientRect();
        const preview = document.querySelector("section[aria-label=Preview]").getBoundingClientRect();
        return { text: [text.width, text.top], preview: [preview.width, preview.top] };
      });
    const stacked = await panes();
    assert.ok(stacked.preview[1] > stacked.text[1], `Split stacks: ${JSON.stringify(stacked)}`);
    assert.ok(Math.abs(stacked.text[0] - stacked.preview[0]) < 2, `both panes take the editor's width: ${JSON.stringify(stacked)}`);
    await assertFits(app, "knowledge-split");

    await app.driver.findElement(By.css("button[aria-label='Hide navigation']")).click();
    const wider = await app.driver.executeScript(() => document.querySelector("textarea[aria-label=Content]").getBoundingClientRect().width);
    assert.ok(wider > stacked.text[0] + 200, `the editor takes the navigation's room: ${wider} px`);
    // The wider toolbar takes buttons back out of the menu.
    const inRow = await waitFor(
      async () => {
        const count = await app.driver.executeScript(() => document.querySelectorAll("[role=toolbar][aria-label=Formatting] [data-format]").length);
        return count > row.formatting && count;
      },
      { what: "more formatting buttons in the wider toolbar", timeout: 3_000 },
    );
    assert.ok(inRow > row.formatting);
    assert.equal((await app.driver.findElements(By.css("[data-slot=knowledge-nav]")).then((found) => found[0].isDisplayed())), false);
    await assertFits(app, "knowledge-split-folded");
    await app.driver.findElement(By.css("button[aria-label='Show navigation']")).click();
  });

  test("on the run screen a focused Notes box stands above the action bar", async () => {
    await app.driver.get(`${APP_ORIGIN}/executor?suite=${SUITE_ID}`);
    await waitForText(app.driver, "Start New Test Run");
    await clickButton(app, "Start Run");
    await waitForText(app.driver, "Complete Run");
    await waitFor(async () => (await app.driver.findElements(By.css("[role=dialog]"))).length === 0, { what: "the dialog to go" });
    await assertFits(app, "run-details");
    await clickXpath(app.driver, "//*[@role='tab'][normalize-space(.)='Notes']", "the Notes tab");
    const notes = await app.driver.findElement(By.xpath("//label[starts-with(normalize-space(.), 'Notes')]//textarea"));
    await app.driver.executeScript((area) => area.focus(), notes);
    const seen = await app.driver.executeScript((area) => {
      const field = area.getBoundingClientRect();
      const bar = document.querySelector("[data-slot=action-bar]").getBoundingClientRect();
      const hit = document.elementFromPoint(field.left + field.width / 2, Math.min(field.bottom, bar.top) - 4);
      return { fieldBottom: field.bottom, barTop: bar.top, hitsField: hit === area };
    }, notes);
    assert.ok(seen.fieldBottom <= seen.barTop, `the Notes box ends at ${seen.fieldBottom}, the bar starts at ${seen.barTop}`);
    assert.equal(seen.hitsField, true);
    await assertFits(app, "run-notes");
  });

  test("Settings keeps its tabs on one row", async () => {
    await app.driver.get(`${APP_ORIGIN}/settings?tab=general`);
    await waitForText(app.driver, "Local session, no account");
    const tops = await app.driver.executeScript(() => [...new Set([...document.querySelectorAll("[data-slot=tabs-trigger]")].map((tab) => Math.round(tab.offsetTop)))]);
    assert.equal(tops.length, 1, `the tabs stand on ${tops.length} rows`);
    await assertFits(app, "settings");
  });

  test("in the dark theme the Toolbox, Settings and the test plan fit as well", async () => {
    await app.driver.get(`${APP_ORIGIN}/settings?tab=general`);
    await waitForText(app.driver, "Local session, no account");
    await app.driver.findElement(By.css("[aria-label=Theme] [aria-label=Dark]")).click();
    await waitFor(() => app.driver.executeScript(() => document.documentElement.classList.contains("dark")), { what: "the dark theme" });
    await assertFits(app, "settings-dark");
    await app.driver.get(`${APP_ORIGIN}/results?id=${SUITE_ID}`);
    await waitForText(app.driver, "Export Test Plan");
    // The case table, with the columns a tester filters by beside the title.
    const columns = await waitFor(
      () =>
        app.driver.executeScript(() => {
          const heading = [...document.querySelectorAll("th")].find((th) => th.textContent.trim() === "Category");
          if (!heading) return null;
          const table = heading.closest("table");
          table.scrollIntoView({ block: "start" });
          const box = table.parentElement.getBoundingClientRect();
          return [...table.querySelectorAll("thead th")].filter((th) => {
            const { left, right } = th.getBoundingClientRect();
            return left >= box.left - 1 && right <= box.right + 1;
          }).map((th) => th.textContent.trim());
        }),
      { what: "the case table" },
    );
    // The id stands above the title here.
    assert.deepEqual(columns, ["Details", "Title", "Category", "Severity", "Priority", "Actions"]);
    await assertFits(app, "results-dark");
    await app.driver.get(`${APP_ORIGIN}/tools`);
    await waitFor(async () => (await app.driver.findElements(By.css("[data-slot=tool-rail]"))).length > 0, { what: "the Toolbox" });
    await openTool(app, "boundary-values");
    await clickButton(app, "Generate");
    await assertFits(app, "tool-boundary-values-dark");
  });

  test("the open suite's case table shows every cell whole, none under the sticky Duplicate column", async () => {
    await app.driver.get(`${APP_ORIGIN}/suites`);
    await clickXpath(app.driver, `//li[@data-suite-id='${MIXED_SUITE_ID}']`, "the suite");
    await waitFor(() => app.driver.executeScript(() => document.querySelectorAll("[data-slot=suite-case-table] tbody tr[data-test-case-id]").length === 4), {
      what: "the suite's case table",
    });
    await app.driver.executeScript(() => document.querySelector("[data-slot=suite-case-table] table").scrollIntoView({ block: "end" }));
    await assertFits(app, "suite-case-table");
    // Each text in a row's cells against the row's sticky last cell, and each
    // badge's text against the badge that holds it.
    const problems = await app.driver.executeScript(() => {
      const found = [];
      for (const row of document.querySelectorAll("[data-slot=suite-case-table] tr")) {
        const cells = [...row.children];
        const sticky = cells.at(-1).getBoundingClientRect();
        for (const cell of cells.slice(0, -1)) {
          const walker = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT);
          for (let node = walker.nextNode(); node; node = walker.nextNode()) {
            const text = node.textContent.trim();
            if (!text) continue;
            const range = document.createRange();
            range.selectNodeContents(node);
            const box = range.getBoundingClientRect();
            if (box.right > sticky.left + 0.5 && box.left < sticky.right) found.push(`"${text}" lies under the Duplicate column`);
            const badge = node.parentElement.closest("[data-slot=badge]");
            if (badge && (box.right > badge.getBoundingClientRect().right + 0.5 || badge.scrollWidth > badge.clientWidth + 1)) found.push(`the badge "${text}" cuts its text`);
          }
        }
      }
      return found;
    });
    assert.deepEqual(problems, [], "the case table at 800×600");
  });

  test("a real mouse click reaches the controls of a table scrolled sideways", async () => {
    await app.driver.get(`${APP_ORIGIN}/results?id=${SUITE_ID}`);
    await waitForText(app.driver, "Export Test Plan");
    // A table wider than its box, as in a narrower page than this one.
    await waitFor(
      () =>
        app.driver.executeScript(() => {
          const table = [...document.querySelectorAll("table")].find((found) => found.querySelector("[aria-label='Row actions']"));
          if (!table) return false;
          table.style.minWidth = "1600px";
          table.parentElement.scrollLeft = 400;
          return table.parentElement.scrollLeft > 0;
        }),
      { what: "the case table scrolled sideways" },
    );
    const view = await windowGeometry(app);
    const sortOrder = () => app.driver.executeScript(() => [...document.querySelectorAll("th")].find((th) => th.textContent.trim() === "Priority").getAttribute("aria-sort"));
    assert.equal(await sortOrder(), "none");
    await app.driver.executeScript(() => {
      const heading = [...document.querySelectorAll("th")].find((th) => th.textContent.trim() === "Priority");
      heading.querySelector("button").id = "priority-sort";
    });
    await app.driver.executeScript(() => {
      window.__pointerLog = [];
      for (const type of ["mousedown", "mouseup", "click"])
        document.addEventListener(type, (event) => window.__pointerLog.push(`${type} ${event.target.tagName} ${event.clientX},${event.clientY}`), true);
    });
    await mouseClick(app.driver, view, "#priority-sort");
    await waitFor(async () => (await sortOrder()) !== "none", { what: "the sort by Priority", timeout: 3_000 }).catch(async () => {
      const where = await app.driver.executeScript(() => {
        const { left, top, width, height } = document.querySelector("#priority-sort").getBoundingClientRect();
        return { box: [left, top, width, height], log: window.__pointerLog };
      });
      assert.fail(`the click on Priority did nothing: ${JSON.stringify(where)}, window at ${JSON.stringify(view)}`);
    });
    assert.ok(await app.driver.executeScript(() => document.querySelector("#priority-sort").closest("table").parentElement.scrollLeft > 0), "the box stays scrolled");

    await mouseClick(app.driver, view, "[aria-label='Row actions']");
    await waitFor(async () => (await app.driver.findElements(By.css("[role=menu]"))).length > 0, { what: "the row's menu" });
    await app.driver.actions().sendKeys("\uE00C").perform();
  });

  test("closing the example dialog leaves the focus on the form, not the page's body", async () => {
    await app.driver.get(`${APP_ORIGIN}/generate`);
    await waitForText(app.driver, "Generate Test Cases");
    await clickButton(app, "View Sample Requirement");
    await clickButton(app, "Use This Example");
    await waitFor(async () => (await app.driver.findElements(By.css("[role=dialog]"))).length === 0, { what: "the dialog to close" });
    const focused = await waitFor(
      () => app.driver.executeScript(() => document.activeElement !== document.body && document.activeElement.tagName.toLowerCase()),
      { what: "the focus to land on a control" },
    );
    assert.ok(["input", "textarea", "button"].includes(focused), `the focus is on a ${focused}`);
    await assertFits(app, "generate-filled");
  });
});
