// A restore or a wipe in progress: automatic backups wait for it to end, so
// no backup captures a half-written workspace, and a second one is refused.
let running = false;

export const BUSY_TEXT = "A restore or delete is still running. Try again when it has finished.";

export function isDataOperationRunning(): boolean {
  return running;
}

export async function runExclusive<T>(operation: () => Promise<T>): Promise<T> {
  if (running) throw new Error(BUSY_TEXT);
  running = true;
  try {
    return await operation();
  } finally {
    running = false;
  }
}
