"use client";

import type { CachedStore } from "@/lib/stores/cached-store";

// Renders nothing. Starts the reads a page's widgets need as the page first
// renders, instead of once every widget has mounted and subscribed, so the
// reads run while the rest of the page is drawn. Loads already started or
// done are left as they are; a failure shows in the widgets that subscribe.
export function StartReads({ stores }: { stores: readonly Pick<CachedStore<unknown>, "ensureLoaded">[] }) {
  if (typeof window !== "undefined") for (const store of stores) void store.ensureLoaded().catch(() => {});
  return null;
}
