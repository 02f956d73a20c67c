import type { TestSuite } from "@/lib/generation/types";
import { testSuiteStore, testSuitesStore } from "@/lib/stores/test-suites-store";

// The freshest whole copy a view holds: the one opened by id, else the one in
// the list of every suite. Nothing is read.
export function heldSuite(id: string): TestSuite | undefined {
  return testSuiteStore(id).get() ?? testSuitesStore.get()?.find((suite) => suite.id === id);
}

// The suite whole, read by id when no view holds it; undefined when the user
// has no suite of that id. Rejects when it cannot be read.
export async function readSuite(id: string): Promise<TestSuite | undefined> {
  const held = heldSuite(id);
  if (held) return held;
  const store = testSuiteStore(id);
  // A read that failed earlier is tried again rather than reported again.
  await (store.getState().status === "failed" ? store.reload() : store.ensureLoaded());
  return store.get() ?? undefined;
}
