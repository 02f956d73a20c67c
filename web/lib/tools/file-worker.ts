// Builds the file generator's files off the page's thread: laying out a PDF,
// filling and checksumming an archive of hundreds of megabytes and making its
// Blob each hold the page for longer than a frame.
import { errorMessage } from "@/lib/error-message";
import { type FileJob, jobDrawsPicture, runFileJob } from "./file-generator";
import { renderCanvasImage } from "./file-images";

const canDraw = typeof OffscreenCanvas !== "undefined";

// The archive library waits a turn after every 16 KiB. In a worker its own
// stand-in uses a message channel, which is slow in this engine (a 200 MiB
// archive took 25 s instead of 2 s). A worker paints nothing, so a microtask
// will do.
const scope = self as unknown as { setImmediate?: (callback: (...args: unknown[]) => void, ...args: unknown[]) => void };
scope.setImmediate ??= (callback, ...args) => queueMicrotask(() => callback(...args));

self.onmessage = async (event: MessageEvent<{ id: number; job: FileJob }>) => {
  const { id, job } = event.data;
  if (jobDrawsPicture(job) && !canDraw) return self.postMessage({ id, unsupported: true });
  try {
    const result = await runFileJob(job, canDraw ? { renderImage: renderCanvasImage } : {}, (progress) => self.postMessage({ id, progress }));
    self.postMessage({ id, result });
  } catch (error) {
    self.postMessage({ id, error: errorMessage(error) });
  }
};
