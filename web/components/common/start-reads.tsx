"use client";

import { startReads, type Readable } from "@/lib/stores/page-reads";

// Renders nothing. Starts the reads a page's widgets need as the page first
// renders, instead of once every widget has mounted and subscribed, so the
// reads run while the rest of the page is drawn.
export function StartReads({ stores }: { stores: readonly Readable[] }) {
  if (typeof window !== "undefined") startReads(stores);
  return null;
}
