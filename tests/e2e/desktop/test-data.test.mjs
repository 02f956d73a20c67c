import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, rmSync, statSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By } from "selenium-webdriver";

import { clickButton, launchToolbox, waitFor, waitForText, windowGeometry } from "./harness.mjs";

// Generated files saved through the real save dialog (answered by
// TEVARION_TEST_SAVE_PATH in test builds) and read back with real tools.
// TEVARION_SCREENSHOTS=<folder> also keeps a picture of each tool.

async function inView(driver, element) {
  await driver.executeScript((target) => target.scrollIntoView({ block: "center" }), element);
  return element;
}

const field = async (driver, label) =>
  inView(driver, await driver.findElement(By.xpath(`(//label[normalize-space()='${label}']/following-sibling::*[1]/descendant-or-self::*[self::input or self::select])[1]`)));

async function choose(driver, label, value) {
  await driver.executeScript(
    (select, wanted) => {
      const setter = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set;
      setter.call(select, wanted);
      select.dispatchEvent(new Event("change", { bubbles: true }));
    },
    await field(driver, label),
    value,
  );
}

async function type(driver, element, text) {
  await element.clear();
  await element.sendKeys(text);
}

describe("generators in the desktop window", () => {
  let app;
  let savePath;

  before(async () => {
    ({ app, savePath } = await launchToolbox());
    // The narrow panel users see at 800 × 600 with the list hidden.
    await (await app.driver.findElement(By.css("button[title='Hide sidebar']"))).click();
  });
  after(() => app?.quit());

  async function openTool(name) {
    const { driver } = app;
    await (await driver.findElement(By.css(`button[title='${name}']`))).click();
    await waitFor(async () => (await driver.executeScript(() => document.getElementById("tool-panel-title")?.textContent)) === name, { what: `the ${name} panel` });
  }

  // Saves through the dialog and waits for the whole file.
  async function saveBy(click, size) {
    rmSync(savePath, { force: true });
    await click();
    await waitFor(() => existsSync(savePath) && (size === undefined || statSync(savePath).size === size), {
      timeout: 60_000,
      what: `the saved file${size === undefined ? "" : ` of ${size} bytes`}`,
    });
    return readFileSync(savePath);
  }

  async function screenshot(name) {
    const folder = process.env.TEVARION_SCREENSHOTS;
    if (!folder) return;
    mkdirSync(folder, { recursive: true });
    const { id } = await windowGeometry(app);
    execFileSync("import", ["-window", id, join(folder, `${name}.png`)]);
  }

  test("seeded test data is saved as the chosen format", async () => {
    const { driver } = app;
    await openTool("Test Data Generator");
    await type(driver, await field(driver, "Random seed (optional)"), "abc");
    await type(driver, await field(driver, "Count"), "3");
    await clickButton(app, "Generate");
    await waitForText(driver, "3 rows");
    await inView(driver, await driver.findElement(By.css("[data-slot=row-count]")));
    await screenshot("test-data-table");
    await choose(driver, "Output format", "csv");
    const csv = (await saveBy(() => clickButton(app, "Download"))).toString("utf8").split("\n");
    assert.equal(csv[0], "Full Name,Email,Phone Number,Country,Company");
    assert.match(csv[1], /^Oliver Brown,oliver\.brown\d+@[a-z.]+,\+1 \d{3}-\d{3}-\d{4},United States,[A-Za-z ]+$/);
    assert.equal(csv.length, 4);
  });

  test("files of each kind open in real readers at their exact size", async () => {
    const { driver } = app;
    await openTool("File Generator");
    const generate = async (typeId, content, chip, expectName) => {
      await choose(driver, "File type", typeId);
      await choose(driver, "Content type", content);
      await clickButton(app, chip);
      await clickButton(app, "Generate File");
      await waitFor(async () => (await driver.findElements(By.xpath(`//*[@data-slot='generated-file']//p[normalize-space()='${expectName}']`))).length > 0, {
        timeout: 60_000,
        what: expectName,
      });
    };
    const download = (size) => saveBy(() => clickButton(app, "Download"), size);

    await generate("png", "structured", "1 MB", "png_1mb.png");
    const png = await download(1_048_576);
    assert.equal(execFileSync("identify", ["-format", "%m %w %h", savePath]).toString(), "PNG 1000 700");
    assert.equal(png.length, 1_048_576);
    await inView(driver, await driver.findElement(By.css("[data-slot=generated-file]")));
    await screenshot("file-generator-png");

    await generate("png", "corrupted", "10 KB", "png_10kb.png");
    const corrupted = await download();
    assert.deepEqual([...corrupted.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

    await generate("jpg", "random", "1 KB", "jpg_1kb.jpg");
    await waitForText(driver, "for this format. Showing the smallest achievable file.");
    await screenshot("file-generator-note");
    const jpg = await download();
    assert.ok(jpg.length > 1_024, `${jpg.length} bytes`);
    assert.equal(execFileSync("identify", ["-format", "%m %w %h", savePath]).toString(), "JPEG 1000 700");

    await generate("jpg", "structured", "100 KB", "jpg_100kb.jpg");
    await download(102_400);
    assert.equal(execFileSync("identify", ["-format", "%m", savePath]).toString(), "JPEG");

    await generate("docx", "structured", "1 MB", "docx_1mb.docx");
    await download(1_048_576);
    assert.match(execFileSync("unzip", ["-t", savePath]).toString(), /No errors detected/);
    await screenshot("file-generator-docx");
  });

  test("the upload test kit holds its eight files in order, the archives inside valid", async () => {
    const { driver } = app;
    await openTool("File Generator");
    rmSync(savePath, { force: true });
    await clickButton(app, "Generate upload test kit");
    await waitFor(() => existsSync(savePath), { timeout: 120_000, what: "the kit" });
    await waitFor(async () => (await driver.findElements(By.xpath("//button[normalize-space()='Generate upload test kit']"))).length > 0, {
      timeout: 30_000,
      what: "the kit button to come back",
    });
    const listing = execFileSync("unzip", ["-Z", "-l", savePath]).toString().split("\n").filter((line) => /^-/.test(line));
    const entries = listing.map((line) => {
      const parts = line.trim().split(/\s+/);
      return [parts.at(-1), Number(parts[3])];
    });
    assert.deepEqual(entries, [
      ["empty.txt", 0],
      ["large.pdf", 5_242_880],
      ["corrupted.jpg", 204_800],
      ["unicode.json", 10_240],
      ["specialchars.txt", 5_120],
      ["1mb.zip", 1_048_576],
      ["5mb.zip", 5_242_880],
      ["10mb.zip", 10_485_760],
    ]);
    const inner = join(savePath, "..", "inner");
    execFileSync("unzip", ["-o", "-q", savePath, "-d", inner]);
    for (const name of ["1mb.zip", "5mb.zip", "10mb.zip"]) assert.match(execFileSync("unzip", ["-t", join(inner, name)]).toString(), /No errors detected/);
    assert.match(execFileSync("pdfinfo", [join(inner, "large.pdf")]).toString(), /Pages:/);
    JSON.parse(readFileSync(join(inner, "unicode.json"), "utf8"));
  });
});
