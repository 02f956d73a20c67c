// @vitest-environment happy-dom
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { videoCompressSessionStore } from "@/lib/tools/video-compress-session";
import { ImageTestDataGenerator } from "./image-test-data";
import { MediaCompressor } from "./media-compressor";
import { deferred } from "@/lib/testing/deferred";

const downloadBlob = vi.hoisted(() => vi.fn(async (_blob: Blob, _name: string) => true));
vi.mock("@/lib/host/download", async (original) => ({ ...(await original<object>()), downloadBlob }));
const compressImage = vi.hoisted(() => vi.fn());
vi.mock("@/lib/tools/image-compress", async (original) => ({ ...(await original<object>()), compressImage }));
const engine = vi.hoisted(() => ({
  isEngineDownloaded: vi.fn(async () => true),
  downloadEngine: vi.fn(async (_onProgress: (fraction: number) => void) => {}),
  uninstallEngine: vi.fn(async () => {}),
  compressVideo: vi.fn(),
  cancelCompression: vi.fn(),
}));
vi.mock("@/lib/tools/video-engine", async (original) => ({ ...(await original<object>()), ...engine }));

let online = true;
Object.defineProperty(navigator, "onLine", { configurable: true, get: () => online });

beforeEach(() => {
  online = true;
  for (const mock of Object.values(engine)) mock.mockReset();
  engine.isEngineDownloaded.mockResolvedValue(true);
  downloadBlob.mockClear();
  compressImage.mockReset();
  URL.createObjectURL = vi.fn(() => "blob:preview");
  URL.revokeObjectURL = vi.fn();
});
afterEach(() => videoCompressSessionStore.replace({ status: "idle", downloaded: false }));

const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;
const pick = (file: File) => fireEvent.change(screen.getByLabelText("Drop an image or click to browse"), { target: { files: [file] } });
const file = (name: string, type: string, size = 1000) => new File([new Uint8Array(size)], name, { type });
const pickVideo = (chosen: File) => fireEvent.change(screen.getByLabelText("Drop a video or click to browse"), { target: { files: [chosen] } });

function openVideo() {
  render(<MediaCompressor />);
  fireEvent.click(button("Video"));
}

const unloadBlocked = () => {
  const event = new Event("beforeunload", { cancelable: true });
  window.dispatchEvent(event);
  return event.defaultPrevented;
};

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

describe("Media Compressor, video mode", () => {
  test("engine panel: offline, confirm and back, a failed download, then a retry to ready", async () => {
    engine.isEngineDownloaded.mockResolvedValue(false);
    online = false;
    openVideo();
    expect(screen.getByText("Checking for the compression engine…")).toBeTruthy();
    await screen.findByText("Compression engine required");
    expect(
      screen.getByText(
        "This tool compresses video locally using a ~30.85 MBengine that isn't bundled with the app. It downloads once and is cached for fully offline use afterwards.",
      ),
    ).toBeTruthy();
    expect(screen.getByText("Internet connection is required for this one-time download.")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Download engine (30.85 MB)" })).toBeNull();

    online = true;
    act(() => window.dispatchEvent(new Event("online")));
    fireEvent.click(button("Download engine (30.85 MB)"));
    expect(screen.getByText("Download ~30.85 MB?")).toBeTruthy();
    fireEvent.click(button("Cancel"));
    fireEvent.click(button("Download engine (30.85 MB)"));

    let download = deferred();
    engine.downloadEngine.mockImplementation((onProgress) => {
      onProgress(0.424);
      return download.promise;
    });
    fireEvent.click(button("Yes, download"));
    expect(await screen.findByText("42%")).toBeTruthy();
    act(() => download.reject(new Error("Failed to download http://cdn/x (HTTP 404).")));
    await screen.findByText("Download failed");
    expect(screen.getByRole("alert").textContent).toBe("Failed to download http://cdn/x (HTTP 404).");

    download = deferred();
    fireEvent.click(button("Try again"));
    act(() => download.resolve());
    await screen.findByText("Drop a video or click to browse");
    expect(engine.downloadEngine).toHaveBeenCalledTimes(2);
  });

  test("compresses the chosen file, keeps asking before unload until the result is saved", async () => {
    openVideo();
    await screen.findByText("Drop a video or click to browse");
    pickVideo(file("CLIP.MOV", "video/quicktime", 4000));
    pickVideo(file("clip.webm", "video/webm"));
    expect(screen.getByRole("alert").textContent).toBe("Unsupported file type. Accepted formats: .mp4, .mov, .avi, .mkv");
    expect(screen.getByText("CLIP.MOV")).toBeTruthy();
    expect(unloadBlocked()).toBe(false);

    const run = deferred<{ blob: Blob; originalBytes: number; compressedBytes: number }>();
    engine.compressVideo.mockReturnValue(run.promise);
    fireEvent.click(button("Best Quality"));
    fireEvent.click(button("Compress"));
    expect(engine.compressVideo.mock.calls[0][1]).toBe("high");
    expect(button("Compressing…").disabled).toBe(true);
    expect(screen.getByText('Compressing "CLIP.MOV"...')).toBeTruthy();
    expect(button("Remove downloaded engine (30.85 MB)").disabled).toBe(true);
    expect(unloadBlocked()).toBe(true);

    act(() => run.resolve({ blob: new Blob([new Uint8Array(1000)], { type: "video/mp4" }), originalBytes: 4000, compressedBytes: 1000 }));
    await screen.findByText("75% smaller");
    downloadBlob.mockResolvedValueOnce(false);
    fireEvent.click(button("Download"));
    await waitFor(() => expect(downloadBlob).toHaveBeenCalledTimes(1));
    expect(downloadBlob.mock.calls[0][1]).toBe("CLIP-compressed.mp4");
    expect(screen.getByText("Not saved yet. Download it before closing the app.")).toBeTruthy();
    expect(unloadBlocked()).toBe(true);

    fireEvent.click(button("Download"));
    await waitFor(() => expect(screen.queryByText("Not saved yet. Download it before closing the app.")).toBeNull());
    expect(unloadBlocked()).toBe(false);
  });

  test.each([
    ["a failure", () => engine.compressVideo.mockRejectedValue(new Error("The compression engine stopped responding.")), "alert", 'Failed to compress "clip.mp4": The compression engine stopped responding.'],
    ["a cancel", () => engine.compressVideo.mockImplementation(() => new Promise((_, reject) => engine.cancelCompression.mockImplementation(() => reject(new Error("Compression cancelled."))))), "status", 'Compression of "clip.mp4" was cancelled.'],
  ] as const)("%s stays said in the card until another clip is chosen", async (_case, script, role, text) => {
    script();
    openVideo();
    await screen.findByText("Drop a video or click to browse");
    pickVideo(file("clip.mp4", "video/mp4"));
    fireEvent.click(button("Compress"));
    if (role === "status") fireEvent.click(button("Cancel"));
    expect((await screen.findByRole(role)).textContent).toBe(text);
    // The clip stays chosen, ready for another try.
    expect(button("Compress").disabled).toBe(false);

    pickVideo(file("other.mp4", "video/mp4"));
    expect(screen.queryByText(text)).toBeNull();
  });

  test("removing the engine asks first, then needs a new download", async () => {
    openVideo();
    fireEvent.click(await screen.findByRole("button", { name: "Remove downloaded engine (30.85 MB)" }));
    expect(screen.getByText("Remove the downloaded compression engine (30.85 MB)? You'll need to download it again to compress another video.")).toBeTruthy();
    fireEvent.click(button("Remove"));
    await screen.findByText("Compression engine required");
    expect(engine.uninstallEngine).toHaveBeenCalledTimes(1);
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
