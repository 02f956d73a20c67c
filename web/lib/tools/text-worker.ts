// Runs the text tools' heavy jobs (see text-jobs.ts) off the page's thread.
import { runTextJob, type TextJob } from "./text-jobs";

self.onmessage = (event: MessageEvent<{ id: number; job: TextJob }>) => {
  const { id, job } = event.data;
  self.postMessage({ id, result: runTextJob(job) });
};
