import { describe, expect, test } from "vitest";
import { acceptsExtension, compressedImageName, IMAGE_EXTENSIONS, scaledSize } from "./image-compress";
import { encodeForTarget, fitToTarget, targetBytesOf, testImageFileName, testImageInputError } from "./test-image";

const inputs = (overrides: Partial<Parameters<typeof testImageInputError>[0]>) => ({ width: "1280", height: "720", size: "", unit: "KB" as const, ...overrides });

describe("test image inputs", () => {
  test.each([
    [{ width: "0" }, "Width must be between 1 and 6000."],
    [{ width: "6001" }, "Width must be between 1 and 6000."],
    [{ width: "12.5" }, "Width must be between 1 and 6000."],
    [{ width: "" }, "Width must be between 1 and 6000."],
    [{ width: "0", height: "0" }, "Width must be between 1 and 6000."],
    [{ height: "6001" }, "Height must be between 1 and 6000."],
    [{ size: "0" }, "File size must be a positive number."],
    [{ size: "-3" }, "File size must be a positive number."],
    [{ size: "201", unit: "MB" as const }, "File size must be at most 200 MB."],
    [{ width: "6000", height: "1", size: "200", unit: "MB" as const }, null],
    [{ size: "  " }, null],
  ])("%o → %s", (overrides, expected) => {
    expect(testImageInputError(inputs(overrides))).toBe(expected);
  });

  test("units and the file name", () => {
    expect([targetBytesOf("200", "KB"), targetBytesOf("1.5", "MB"), targetBytesOf("", "KB")]).toEqual([204_800, 1_572_864, null]);
    expect([testImageFileName(150, 150, "jpeg"), testImageFileName(1, 2, "gif")]).toEqual(["tevarion-test-image-150x150.jpg", "tevarion-test-image-1x2.gif"]);
  });
});

// A fake encoder whose size grows with the quality, recording every quality asked for.
function encoder(sizeAt: (quality: number) => number) {
  const asked: number[] = [];
  const encode = async (quality: number) => {
    asked.push(quality);
    return new Blob([new Uint8Array(sizeAt(quality))], { type: "image/jpeg" });
  };
  return { asked, encode };
}

describe("encoding to a target size", () => {
  test("a target above the best quality is met by quality 1 alone", async () => {
    const { asked, encode } = encoder((q) => Math.round(q * 10_000));
    expect((await encodeForTarget(encode, 20_000)).size).toBe(10_000);
    expect(asked).toEqual([1]);
  });

  test("between the sizes: the largest encoding that fits, within nine encodings", async () => {
    const { asked, encode } = encoder((q) => Math.round(q * 10_000));
    const blob = await encodeForTarget(encode, 6_000);
    expect(asked).toHaveLength(9);
    expect(blob.size).toBeLessThanOrEqual(6_000);
    const fitting = asked.map((q) => Math.round(q * 10_000)).filter((size) => size <= 6_000);
    expect(blob.size).toBe(Math.max(...fitting));
    expect(blob.size).toBeGreaterThan(5_950);
  });

  test("below every encoding: the smallest one made", async () => {
    const { asked, encode } = encoder((q) => 5_000 + Math.round(q * 1_000));
    const blob = await encodeForTarget(encode, 100);
    expect(blob.size).toBe(Math.min(...asked.map((q) => 5_000 + Math.round(q * 1_000))));
    expect(Math.min(...asked)).toBeGreaterThan(0.02);
  });

  test("padding reaches the target exactly with zero bytes and keeps the type", async () => {
    const image = new Blob([new Uint8Array([0xff, 0xd8, 0xff, 0xd9])], { type: "image/jpeg" });
    const padded = fitToTarget(image, 204_800);
    expect([padded.blob.size, padded.blob.type, padded.note]).toEqual([204_800, "image/jpeg", null]);
    const bytes = new Uint8Array(await padded.blob.arrayBuffer());
    expect([...bytes.slice(0, 4)]).toEqual([0xff, 0xd8, 0xff, 0xd9]);
    expect(bytes.slice(4).every((byte) => byte === 0)).toBe(true);

    expect(fitToTarget(image, 4)).toEqual({ blob: image, note: null });
    expect(fitToTarget(image, null)).toEqual({ blob: image, note: null });
    expect(fitToTarget(image, 3).note).toBe("Could not shrink below 4 B for these dimensions/format. Showing the smallest achievable file.");
  });
});

describe("image compression helpers", () => {
  test.each([
    [4000, 3000, 1280, { width: 1280, height: 960 }],
    [3000, 4000, 1920, { width: 1440, height: 1920 }],
    [640, 480, 1280, { width: 640, height: 480 }],
    [5000, 3, 1280, { width: 1280, height: 1 }],
  ])("%i×%i at most %i on its longest side", (width, height, longest, expected) => {
    expect(scaledSize(width, height, longest)).toEqual(expected);
  });

  test("names follow the real output type; extensions match case-blind", () => {
    expect(compressedImageName("shot.final.PNG", "image/webp")).toBe("shot.final-compressed.webp");
    // A web view without a WebP encoder yields JPEG, and the name says so.
    expect(compressedImageName("shot.png", "image/jpeg")).toBe("shot-compressed.jpg");
    expect(compressedImageName("noext", "image/jpeg")).toBe("noext-compressed.jpg");
    expect([acceptsExtension("PHOTO.JPEG", IMAGE_EXTENSIONS), acceptsExtension("clip.webm", IMAGE_EXTENSIONS), acceptsExtension("a.png.txt", IMAGE_EXTENSIONS)]).toEqual([
      true,
      false,
      false,
    ]);
  });
});
