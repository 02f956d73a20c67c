// Draws and encodes a test image off the page's thread. WEBP pixels go back
// to the page, which hands them to the WEBP worker.
import { errorMessage } from "@/lib/error-message";
import { type DrawReply, drawTestImage, encodeDrawn, type TestImageRequest } from "./test-image-draw";

const reply = (message: DrawReply, transfer: Transferable[] = []) => self.postMessage(message, { transfer });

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
    if (format === "webp") {
      const { data } = context.getImageData(0, 0, width, height);
      return reply({ pixels: data }, [data.buffer]);
    }
    reply({ blob: await encodeDrawn({ canvas, context }, request) });
  } catch (error) {
    reply({ error: errorMessage(error) });
  }
};
