// The page's side of the WEBP worker. One worker serves every image; it
// starts with the first encode and stays for the page's life.
export interface WebpImage {
  // quality from 0 to 1, as the canvas takes it.
  encode(quality: number): Promise<Blob>;
  dispose(): void;
}

type Reply = { id: number; bytes: ArrayBuffer } | { id: number; error: string };

export const WEBP_ENCODER_FAILED = "Couldn't start the WEBP encoder.";

let worker: Worker | null = null;
let nextId = 1;
const waiting = new Map<number, { resolve: (blob: Blob) => void; reject: (error: Error) => void }>();

function failAll(text: string) {
  for (const { reject } of waiting.values()) reject(new Error(text));
  waiting.clear();
}

function encoderWorker(): Worker {
  if (worker) return worker;
  const started = new Worker(new URL("./webp-worker.ts", import.meta.url), { type: "module" });
  started.onmessage = (event: MessageEvent<Reply>) => {
    const reply = event.data;
    const pending = waiting.get(reply.id);
    if (!pending) return;
    waiting.delete(reply.id);
    if ("error" in reply) pending.reject(new Error(`WEBP encoding failed: ${reply.error}`));
    else pending.resolve(new Blob([reply.bytes], { type: "image/webp" }));
  };
  // A worker that cannot load (or crashed) fails what waits on it and is
  // started afresh by the next encode.
  started.onerror = (event) => {
    event.preventDefault();
    started.terminate();
    if (worker === started) worker = null;
    failAll(WEBP_ENCODER_FAILED);
  };
  worker = started;
  return started;
}

// The pixels are handed over to the worker, so `pixels` is unusable afterwards.
export function webpImage(pixels: ImageData): WebpImage {
  const target = encoderWorker();
  const image = nextId++;
  const data = pixels.data;
  target.postMessage({ kind: "image", image, pixels: data, width: pixels.width, height: pixels.height }, [data.buffer]);
  return {
    encode(quality) {
      const id = nextId++;
      return new Promise<Blob>((resolve, reject) => {
        waiting.set(id, { resolve, reject });
        encoderWorker().postMessage({ kind: "encode", id, image, quality });
      });
    },
    dispose() {
      worker?.postMessage({ kind: "drop", image });
    },
  };
}
