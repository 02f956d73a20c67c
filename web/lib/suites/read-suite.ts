import type { TestSuite } from "@/lib/generation/types";
import { heldTestSuite, testSuiteStore } from "@/lib/stores/test-suites-store";

// The suite whole, read by id when no view holds it; undefined when the user
// has no suite of that id. Rejects when it cannot be read.
export async function readSuite(id: string): Promise<TestSuite | undefined> {
  const held = heldTestSuite(id);
  if (held) return held;
  const store = testSuiteStore(id);
  // A read that failed earlier is tried again rather than reported again.
  await (store.getState().status === "failed" ? store.reload() : store.ensureLoaded());
  return store.get() ?? undefined;
}
