import { startPageLoadReads, startSharedReadsOnceLoaded } from "@/lib/stores/page-reads";

// Runs before the app hydrates.
try {
  startPageLoadReads(window.location);
  startSharedReadsOnceLoaded(window);
} catch {
  // The pages start their own reads as they render.
}
