// Encodes WEBP off the page's thread: this web view's canvas has no WEBP
// encoder. The pixels arrive once per image and stay here while the page
// tries one quality after another.
import encode from "@jsquash/webp/encode";
import { errorMessage } from "@/lib/error-message";

type Request =
  | { kind: "image"; image: number; pixels: Uint8ClampedArray; width: number; height: number }
  | { kind: "encode"; id: number; image: number; quality: number }
  | { kind: "drop"; image: number };

const images = new Map<number, ImageData>();

self.onmessage = async (event: MessageEvent<Request>) => {
  const request = event.data;
  if (request.kind === "image") {
    images.set(request.image, { data: request.pixels, width: request.width, height: request.height, colorSpace: "srgb" } as ImageData);
    return;
  }
  if (request.kind === "drop") {
    images.delete(request.image);
    return;
  }
  const image = images.get(request.image);
  try {
    if (!image) throw new Error("The image to encode is gone.");
    const bytes = await encode(image, { quality: Math.round(request.quality * 100) });
    self.postMessage({ id: request.id, bytes }, { transfer: [bytes] });
  } catch (error) {
    self.postMessage({ id: request.id, error: errorMessage(error) });
  }
};
