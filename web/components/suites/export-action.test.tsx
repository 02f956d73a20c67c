// @vitest-environment happy-dom
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { expect, test, vi } from "vitest";
import { FIXTURE_SUITE } from "@/lib/exports/fixtures/suite";

const exportTestSuites = vi.hoisted(() => vi.fn(async () => {}));
vi.mock("@/lib/exports/export-suites", () => ({ exportTestSuites }));

const { ExportAction } = await import("./export-action");

test("Export sends the suite with only the chosen cases, in suite order, as a workbook", async () => {
  const suite = FIXTURE_SUITE;
  const testCases = suite.testCases;
  render(<ExportAction suite={suite} testCaseIds={["TC-003", "TC-001"]} />);
  await userEvent.click(screen.getByRole("button", { name: "Export" }));
  expect(exportTestSuites).toHaveBeenCalledWith([{ ...suite, testCases: [testCases[0], testCases[2]] }], "excel");
  // The stored suite is left as it was.
  expect(suite.testCases).toHaveLength(3);
});
