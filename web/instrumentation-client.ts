import { startPageLoadReads } from "@/lib/stores/page-reads";

// Runs before the app hydrates.
try {
  startPageLoadReads(window.location);
} catch {
  // The pages start their own reads as they render.
}
