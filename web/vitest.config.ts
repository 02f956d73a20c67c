import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

export default defineConfig({
  resolve: {
    alias: { "@": fileURLToPath(new URL(".", import.meta.url)) },
  },
  test: {
    environment: "node",
    include: ["**/*.test.{ts,tsx}"],
    setupFiles: ["./vitest.setup.ts"],
    exclude: ["node_modules/**", "out/**", ".next/**"],
    // Page-sized component tests load hundreds of modules on their first
    // case; on a busy two-core runner that alone can pass the 5 s default.
    testTimeout: 20_000,
  },
});
