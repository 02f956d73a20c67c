// Runs once per time zone of the vitest projects (see vitest.config.ts).
import { expect, test } from "vitest";
import { makeRun, makeSuite } from "@/lib/storage/testing/fixtures";
import { executionReportFileName } from "./summary-report";

const local = (hours: number, minutes: number) => new Date(2026, 0, 5, hours, minutes).toISOString();

test.each([
  { what: "late in the evening", startedAt: local(23, 30), feature: "Checkout", run: "Nightly 7", file: "checkout-nightly-7-execution-report-2026-01-05.pdf" },
  { what: "just after midnight", startedAt: local(0, 10), feature: "Sign-in, \"quick\" path", run: "  Run #2 ", file: "sign-in-quick-path-run-2-execution-report-2026-01-05.pdf" },
  { what: "with names that slug to nothing", startedAt: local(12, 0), feature: "结账", run: "!!!", file: "test-suite-test-suite-execution-report-2026-01-05.pdf" },
])(`the report's name takes the local start date ${process.env.TZ ?? ""}: $what`, ({ startedAt, feature, run, file }) => {
  expect(executionReportFileName(makeRun({ name: run, startedAt }), makeSuite({ featureName: feature }))).toBe(file);
});
