import { cleanup, configure } from "@testing-library/react";
import { afterEach } from "vitest";

// findBy and waitFor give up after 1 s by default, which a loaded runner can
// pass while a page is still rendering; a real fault still fails, only later.
configure({ asyncUtilTimeout: 5_000 });

// Testing Library only cleans up by itself when test globals are on.
afterEach(() => {
  if (typeof document !== "undefined") cleanup();
  if (typeof localStorage !== "undefined") localStorage.clear();
});
