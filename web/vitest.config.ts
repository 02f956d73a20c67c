import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

const EXCLUDED = ["node_modules/**", "out/**", ".next/**"];
// Files named *.tz.test.ts check local-calendar rules; each runs once per
// zone below, chosen so that local and UTC dates differ in both directions.
const LOCAL_TIME_TESTS = "**/*.tz.test.{ts,tsx}";
const TIME_ZONES = ["Asia/Tokyo", "America/Los_Angeles"];

export default defineConfig({
  resolve: {
    alias: { "@": fileURLToPath(new URL(".", import.meta.url)) },
  },
  test: {
    environment: "node",
    setupFiles: ["./vitest.setup.ts"],
    globalSetup: ["./vitest.global-setup.ts"],
    // Page-sized component tests load hundreds of modules on their first
    // case; on a busy two-core runner that alone can pass the 5 s default.
    testTimeout: 20_000,
    projects: [
      // The benchmarks live in bench/, beside web/, and run in this project only.
      {
        extends: true,
        test: {
          name: "web",
          include: ["**/*.test.{ts,tsx}"],
          exclude: [...EXCLUDED, LOCAL_TIME_TESTS],
          benchmark: { include: ["../bench/**/*.bench.ts"] },
        },
      },
      ...TIME_ZONES.map((zone) => ({
        extends: true as const,
        test: { name: `web ${zone}`, include: [LOCAL_TIME_TESTS], exclude: EXCLUDED, env: { TZ: zone } },
      })),
    ],
  },
});
