import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By } from "selenium-webdriver";

import { clickButton, launchToolbox, screenshot, screenshotDir, waitFor, waitForText } from "./harness.mjs";

async function inView(driver, element) {
  await driver.executeScript((target) => target.scrollIntoView({ block: "center" }), element);
  return element;
}

const field = async (driver, label) =>
  inView(driver, await driver.findElement(By.xpath(`(//label[normalize-space()='${label}']/following-sibling::*[1]/descendant-or-self::*[self::input or self::select])[1]`)));

// Sets an input or select the way a user's edit would reach React.
async function setField(driver, label, value) {
  await driver.executeScript(
    (element, wanted) => {
      const prototype = element instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
      Object.getOwnPropertyDescriptor(prototype, "value").set.call(element, wanted);
      element.dispatchEvent(new Event(element instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }));
    },
    await field(driver, label),
    value,
  );
}

async function selectTool(driver, id, title) {
  const row = await inView(driver, await driver.findElement(By.css(`[data-slot=tool-row][data-tool-id="${id}"]`)));
  await row.click();
  await waitFor(async () => (await driver.executeScript(() => document.getElementById("tool-panel-title")?.textContent)) === title, { what: title });
}

// The bytes behind an <img> shown by the page, with its type and decoded size.
async function shownImage(driver, alt) {
  return driver.executeAsyncScript(async (wanted, done) => {
    const image = document.querySelector(`img[alt="${wanted}"]`);
    await image.decode();
    const blob = await (await fetch(image.src)).blob();
    const bytes = new Uint8Array(await blob.arrayBuffer());
    let binary = "";
    for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    done({ type: blob.type, size: blob.size, base64: btoa(binary), width: image.naturalWidth, height: image.naturalHeight });
  }, alt);
}

// The shown image saved through Download, once `complete` holds for the file's size.
async function savedImage(app, savePath, complete) {
  rmSync(savePath, { force: true });
  await clickButton(app, "Download");
  await waitFor(async () => existsSync(savePath) && complete(statSync(savePath).size), { what: "the saved test image" });
  return readFileSync(savePath);
}

async function generated(driver, before) {
  await clickButton({ driver }, "Generate");
  await waitFor(
    async () =>
      driver.executeScript((old) => {
        const image = document.querySelector('img[alt="Generated test image preview"]');
        return image !== null && image.src !== old;
      }, before),
    { timeout: 60_000, what: "a new test image" },
  );
  return shownImage(driver, "Generated test image preview");
}

const currentSrc = (driver) => driver.executeScript(() => document.querySelector('img[alt="Generated test image preview"]')?.src ?? null);

describe("media tools in the desktop window", () => {
  let app;
  let savePath;

  before(async () => {
    ({ app, savePath } = await launchToolbox());
  });
  after(() => app?.quit());

  test("test images: padded to the exact size, a real GIF, a real WEBP, and the note when it cannot shrink", async () => {
    const { driver } = app;
    await selectTool(driver, "image-test-data", "Image Test Data Generator");

    await setField(driver, "Preset size", "Thumbnail (150×150)");
    await setField(driver, "Format", "jpeg");
    await setField(driver, "Target file size (optional)", "200");
    // The page shows the image before its padding; the saved file has it.
    let image = await generated(driver, await currentSrc(driver));
    assert.deepEqual([image.type, image.width, image.height], ["image/jpeg", 150, 150]);
    assert.ok(image.size < 204_800, `${image.size} bytes shown`);
    const jpeg = await savedImage(app, savePath, (size) => size === 204_800);
    assert.deepEqual([...jpeg.subarray(0, 2)], [0xff, 0xd8]);
    assert.deepEqual(jpeg.subarray(image.size), Buffer.alloc(204_800 - image.size));

    await setField(driver, "Width (px)", "320");
    await setField(driver, "Height (px)", "240");
    await setField(driver, "Format", "gif");
    await setField(driver, "Target file size (optional)", "");
    image = await generated(driver, await currentSrc(driver));
    assert.equal(image.type, "image/gif");
    const gif = join(screenshotDir(), "test-image.gif");
    writeFileSync(gif, Buffer.from(image.base64, "base64"));
    const rgb = execFileSync("ffmpeg", ["-v", "error", "-i", gif, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"]);
    assert.equal(rgb.length, 320 * 240 * 3);
    // The flat blue background, snapped to the colour cube, in the top-left corner.
    assert.deepEqual([...rgb.subarray(0, 3)], [51, 102, 255]);
    const colours = new Set();
    for (let at = 0; at < rgb.length; at += 3) colours.add(rgb.readUIntBE(at, 3));
    assert.ok(colours.size > 2 && colours.size <= 216, `${colours.size} colours`);

    await setField(driver, "Preset size", "4K UHD (3840×2160)");
    await setField(driver, "Format", "png");
    await setField(driver, "Target file size (optional)", "10");
    // A big image is shown scaled down; the file keeps every pixel.
    image = await generated(driver, await currentSrc(driver));
    assert.deepEqual([image.type, image.width, image.height], ["image/png", 1024, 576]);
    const png = await savedImage(app, savePath, (size) => size > 10 * 1024);
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [3840, 2160]);
    await waitForText(driver, "Could not shrink below");
    await screenshot(app, join(screenshotDir(), "image-test-data.png"));

    // The canvas has no WEBP encoder; the page's own encoder makes a real WEBP at the size asked for.
    await setField(driver, "Preset size", "Small (320×240)");
    await setField(driver, "Format", "webp");
    await setField(driver, "Target file size (optional)", "20");
    image = await generated(driver, await currentSrc(driver));
    assert.deepEqual([image.type, image.width, image.height], ["image/webp", 320, 240]);
    const webp = join(screenshotDir(), "test-image.webp");
    writeFileSync(webp, await savedImage(app, savePath, (size) => size === 20 * 1024));
    assert.equal(readFileSync(webp).subarray(8, 12).toString("latin1"), "WEBP");
    const pixels = execFileSync("ffmpeg", ["-v", "error", "-i", webp, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"]);
    assert.equal(pixels.length, 320 * 240 * 3);
  });

  test("image compression: a large PNG shrinks to the level's size and says what it became", async () => {
    const { driver } = app;
    await selectTool(driver, "media-compressor", "Media Compressor");
    await driver.executeAsyncScript(async (done) => {
      const canvas = Object.assign(document.createElement("canvas"), { width: 3000, height: 2000 });
      const context = canvas.getContext("2d");
      // Stripes on the right, the left fifth left transparent.
      for (let x = 600; x < 3000; x += 50) {
        context.fillStyle = `hsl(${x % 360} 70% 50%)`;
        context.fillRect(x, 0, 50, 2000);
      }
      const blob = await new Promise((resolve) => canvas.toBlob(resolve, "image/png"));
      const input = document.querySelector('input[type=file][aria-label="Drop an image or click to browse"]');
      const transfer = new DataTransfer();
      transfer.items.add(new File([blob], "Screen Shot.PNG", { type: "image/png" }));
      input.files = transfer.files;
      input.dispatchEvent(new Event("change", { bubbles: true }));
      done();
    });
    await waitFor(async () => (await driver.findElements(By.css('img[alt="Original preview"]'))).length > 0, { what: "the original preview" });
    await clickButton(app, "Compress");
    await waitFor(async () => (await driver.findElements(By.css('img[alt="Compressed preview"]'))).length > 0, { timeout: 30_000, what: "the compressed preview" });
    const image = await shownImage(driver, "Compressed preview");
    assert.deepEqual([image.width, image.height, image.type], [1280, 853, "image/webp"]);
    const compressed = join(screenshotDir(), "compressed.webp");
    writeFileSync(compressed, Buffer.from(image.base64, "base64"));
    const rgba = execFileSync("ffmpeg", ["-v", "error", "-i", compressed, "-f", "rawvideo", "-pix_fmt", "rgba", "-"], { maxBuffer: 64 << 20 });
    assert.equal(rgba.length, 1280 * 853 * 4);
    // The transparent corner stays transparent; the stripes stay opaque.
    assert.equal(rgba[3], 0);
    assert.equal(rgba[(1279 + 400 * 1280) * 4 + 3], 255);
    await waitForText(driver, "Compressed:");
    await screenshot(app, join(screenshotDir(), "media-compressor-image.png"));

    await clickButton(app, "Video");
    await waitForText(driver, "Compression engine required");
  });
});
