import { invoke, isDesktopHost, listen } from "./bridge";
import { flushPendingWrites, hasPendingWrites, onPendingWritesChange, registerPendingWrite } from "./pending-writes";

declare global {
  interface Window {
    // Defined by test builds of the host only.
    __TEVARION_TEST_HOOKS__?: { registerPendingWrite?: typeof registerPendingWrite; pendingTold?: boolean };
  }
}

// The host asks before it closes the window and waits (bounded) for the answer.
export const CLOSE_REQUESTED_EVENT = "tevarion://close-requested";

let installed = false;

async function answerClose(): Promise<void> {
  const failures = await flushPendingWrites();
  for (const failure of failures) console.error("A pending write failed before closing:", failure);
  await invoke("plugin:window|internal_close_flushed", {});
}

// Once per page. Closing the window writes every pending edit first; a reload
// or leaving the page starts the same flushes without waiting: each runs up to
// its first statement at once, so the statements leave before the page does
// and the host still runs them.
export function installCloseFlush(): void {
  if (installed || typeof window === "undefined") return;
  installed = true;
  if (window.__TEVARION_TEST_HOOKS__) window.__TEVARION_TEST_HOOKS__.registerPendingWrite = registerPendingWrite;
  const flushNow = () => {
    void flushPendingWrites();
  };
  window.addEventListener("beforeunload", flushNow);
  window.addEventListener("pagehide", flushNow);
  if (!isDesktopHost()) return;
  // Until the subscription lands the host closes without waiting, as for a
  // page that has none; after it, the host waits unless told nothing is pending.
  listen(CLOSE_REQUESTED_EVENT, () => {
    answerClose().catch((error: unknown) => console.error("Couldn't answer the close:", error));
  })
    .then(() => {
      onPendingWritesChange(tellHost);
      tellHost(hasPendingWrites());
      if (window.__TEVARION_TEST_HOOKS__) window.__TEVARION_TEST_HOOKS__.pendingTold = true;
    })
    .catch((error: unknown) => console.error("Couldn't listen for the window closing:", error));
}

// Sent at once, before the write's own statements: the host runs messages in order.
function tellHost(pending: boolean): void {
  invoke("plugin:window|internal_close_pending", { pending }).catch((error: unknown) =>
    console.error("Couldn't tell the host about pending writes:", error),
  );
}
