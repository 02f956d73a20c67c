// Draws and encodes a test image off the page's thread. WEBP pixels go back
// to the page, which hands them to the WEBP worker.
import { errorMessage } from "@/lib/error-message";
import { type DrawReply, drawTestImage, encodeDrawn, previewSize, type TestImageRequest } from "./test-image-draw";

const reply = (message: DrawReply, transfer: Transferable[] = []) => self.postMessage(message, { transfer });

async function scaledPreview(canvas: OffscreenCanvas): Promise<Blob | null> {
  const size = previewSize(canvas.width, canvas.height);
  if (!size) return null;
  const preview = new OffscreenCanvas(size.width, size.height);
  const context = preview.getContext("2d");
  if (!context) return null;
  context.imageSmoothingQuality = "high";
  context.drawImage(canvas, 0, 0, size.width, size.height);
  return preview.convertToBlob({ type: "image/png" });
}

self.onmessage = async (event: MessageEvent<{ request: TestImageRequest; emblem: ImageBitmap | null }>) => {
  const { request, emblem } = event.data;
  if (typeof OffscreenCanvas === "undefined") return reply({ unsupported: true });
  try {
    const { width, height, format } = request;
    const canvas = new OffscreenCanvas(width, height);
    const context = canvas.getContext("2d");
    if (!context) return reply({ unsupported: true });
    drawTestImage(context, width, height, format, emblem);
    emblem?.close();
    const preview = await scaledPreview(canvas);
    if (format === "webp") {
      const { data } = context.getImageData(0, 0, width, height);
      return reply({ pixels: data, preview }, [data.buffer]);
    }
    const blob = await encodeDrawn({ canvas, context }, request);
    reply({ blob, size: blob.size, preview });
  } catch (error) {
    reply({ error: errorMessage(error) });
  }
};
