// @vitest-environment happy-dom
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { videoCompressSessionStore } from "@/lib/tools/video-compress-session";
import { ImageTestDataGenerator } from "./image-test-data";
import { MediaCompressor } from "./media-compressor";

const downloadBlob = vi.hoisted(() => vi.fn(async (_blob: Blob, _name: string) => true));
vi.mock("@/lib/host/download", async (original) => ({ ...(await original<object>()), downloadBlob }));
const compressImage = vi.hoisted(() => vi.fn());
vi.mock("@/lib/tools/image-compress", async (original) => ({ ...(await original<object>()), compressImage }));

beforeEach(() => {
  downloadBlob.mockClear();
  compressImage.mockReset();
  URL.createObjectURL = vi.fn(() => "blob:preview");
  URL.revokeObjectURL = vi.fn();
});
afterEach(() => videoCompressSessionStore.replace({ status: "idle", downloaded: false }));

const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;
const pick = (file: File) => fireEvent.change(screen.getByLabelText("Drop an image or click to browse"), { target: { files: [file] } });
const file = (name: string, type: string, size = 1000) => new File([new Uint8Array(size)], name, { type });

describe("Media Compressor, image mode", () => {
  test("refuses other files and keeps the chosen one; the result is saved under the name of what it became", async () => {
    render(<MediaCompressor />);
    expect(screen.getByText("Compress screenshots and images for bug reports and uploads.")).toBeTruthy();
    expect(button("Compress").disabled).toBe(true);
    pick(file("shot.PNG", "image/png", 2000));
    pick(file("clip.webm", "video/webm"));
    expect(screen.getByRole("alert").textContent).toBe("Unsupported file type. Accepted formats: .jpg, .jpeg, .png, .webp, .gif, .bmp");
    expect(screen.getByText("shot.PNG")).toBeTruthy();

    // No WebP encoder here: the PNG came back as JPEG.
    compressImage.mockResolvedValue({ blob: new Blob([new Uint8Array(500)], { type: "image/jpeg" }), originalBytes: 2000, compressedBytes: 500, width: 10, height: 10 });
    fireEvent.click(button("Compress"));
    await screen.findByText("75% smaller");
    expect(compressImage).toHaveBeenCalledWith(expect.objectContaining({ name: "shot.PNG" }), "small");
    fireEvent.click(button("Download"));
    await waitFor(() => expect(downloadBlob).toHaveBeenCalled());
    expect(downloadBlob.mock.calls[0][1]).toBe("shot-compressed.jpg");
  });

  test("a grown output says no reduction; a failure without text gets the fallback, and the file stays", async () => {
    render(<MediaCompressor />);
    fireEvent.click(button("Best Quality"));
    pick(file("tiny.jpg", "image/jpeg", 100));
    compressImage.mockResolvedValueOnce({ blob: new Blob([new Uint8Array(150)], { type: "image/jpeg" }), originalBytes: 100, compressedBytes: 150, width: 1, height: 1 });
    fireEvent.click(button("Compress"));
    await screen.findByText("No size reduction");
    expect(compressImage.mock.calls[0][1]).toBe("high");

    compressImage.mockRejectedValueOnce(new Error(""));
    fireEvent.click(button("Compress"));
    expect((await screen.findByRole("alert")).textContent).toBe("Failed to compress image.");
    expect(screen.getByText("tiny.jpg")).toBeTruthy();
  });

  test.each([
    [{ status: "working", downloaded: false }, "video"],
    [{ status: "done", downloaded: false }, "video"],
    [{ status: "done", downloaded: true }, "image"],
  ] as const)("a session %o opens the %s mode", (session, mode) => {
    videoCompressSessionStore.replace(session);
    render(<MediaCompressor />);
    expect(button(mode === "video" ? "Video" : "Image").getAttribute("aria-pressed")).toBe("true");
  });
});

describe("Image Test Data Generator inputs", () => {
  test("a preset fills the sizes, an edit returns to Custom, and a bad rule disables Generate", () => {
    render(<ImageTestDataGenerator />);
    const preset = screen.getByLabelText("Preset size") as HTMLSelectElement;
    fireEvent.change(preset, { target: { value: "A4 Print (2480×3508)" } });
    expect([(screen.getByLabelText("Width (px)") as HTMLInputElement).value, (screen.getByLabelText("Height (px)") as HTMLInputElement).value]).toEqual(["2480", "3508"]);
    fireEvent.change(screen.getByLabelText("Height (px)"), { target: { value: "6001" } });
    expect(preset.value).toBe("custom");
    expect(screen.getByRole("alert").textContent).toBe("Height must be between 1 and 6000.");
    expect(button("Generate").disabled).toBe(true);
  });
});
