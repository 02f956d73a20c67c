import { describe, expect, test } from "vitest";
import { buildBugReport, EMPTY_BUG_REPORT, hasBugReportText } from "./bug-report";

describe("the bug report template", () => {
  test("every field empty", () => {
    expect(buildBugReport(EMPTY_BUG_REPORT)).toBe(
      [
        "# Untitled bug",
        "",
        "**Severity:** Medium",
        "**Priority:** P3",
        "**Environment:** —",
        "",
        "## Steps to Reproduce",
        "1. ",
        "",
        "## Expected Result",
        "—",
        "",
        "## Actual Result",
        "—",
      ].join("\n"),
    );
    expect(hasBugReportText(EMPTY_BUG_REPORT)).toBe(false);
  });

  test("filled fields are trimmed and the steps numbered, a blank middle line too", () => {
    const report = buildBugReport({
      title: "  Login stuck ",
      severity: "High",
      priority: "P1",
      environment: " Linux ",
      steps: "\n Open the login page \r\n\nClick Login twice\n",
      expected: " An error ",
      actual: "Nothing",
    });
    expect(report.split("\n")).toEqual([
      "# Login stuck",
      "",
      "**Severity:** High",
      "**Priority:** P1",
      "**Environment:** Linux",
      "",
      "## Steps to Reproduce",
      "1. Open the login page",
      "2. ",
      "3. Click Login twice",
      "",
      "## Expected Result",
      "An error",
      "",
      "## Actual Result",
      "Nothing",
    ]);
  });

  test.each([
    { fields: { ...EMPTY_BUG_REPORT, severity: "Critical" as const, priority: "P1" as const }, expected: false },
    { fields: { ...EMPTY_BUG_REPORT, actual: " " }, expected: true },
    { fields: { ...EMPTY_BUG_REPORT, title: "x" }, expected: true },
  ])("text to save: $expected", ({ fields, expected }) => {
    expect(hasBugReportText(fields)).toBe(expected);
  });
});
