import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { afterEach, describe, expect, test, vi } from "vitest";
import type { TestSuite } from "@/lib/generation/types";
import { parseSuiteImport } from "@/lib/suites/import-suite";
import { azureDevOpsCsv, genericCsv, testRailCsv, toCsv, xrayCsv } from "./csv";
import { buildExportFile } from "./export-suites";
import { EXPORT_FORMATS, exportFileName } from "./formats";
import { suiteMarkdown } from "./markdown";
import { FIXTURE_SUITE } from "./fixtures/suite";

const GOLDEN = new URL("./fixtures/golden/", import.meta.url);

// UPDATE_GOLDEN=1 rewrites the files; read the diff before keeping it.
function expectGolden(name: string, actual: string): void {
  const url = new URL(name, GOLDEN);
  if (process.env.UPDATE_GOLDEN) {
    mkdirSync(GOLDEN, { recursive: true });
    writeFileSync(url, actual);
  }
  expect(actual).toBe(readFileSync(url, "utf8"));
}

afterEach(() => vi.restoreAllMocks());

describe("toCsv", () => {
  test.each([
    { what: "plain fields are written as they are", row: ["a", "b c"], line: "a,b c" },
    { what: "a comma is quoted", row: ["a,b"], line: '"a,b"' },
    { what: "inner quotes are doubled", row: ['say "hi"'], line: '"say ""hi"""' },
    { what: "a line feed is quoted", row: ["one\ntwo"], line: '"one\ntwo"' },
    { what: "a lone carriage return is quoted", row: ["\r"], line: '"\r"' },
    { what: "numbers are plain digits", row: [1, 2.5, -3], line: "1,2.5,-3" },
    { what: "an empty field stays empty", row: ["", "x", ""], line: ",x," },
  ])("$what", ({ row, line }) => {
    expect(toCsv(["h"], [row])).toBe(`h\r\n${line}`);
  });

  test("rows end with CR LF, none after the last, no byte-order mark", () => {
    expect(toCsv(["a", "b"], [["1", "2"], ["3", "4"]])).toBe("a,b\r\n1,2\r\n3,4");
    expect(toCsv(["a"], [])).toBe("a");
  });
});

describe("golden files of one suite", () => {
  test.each([
    { layout: "Azure DevOps", file: "azure-devops.csv", build: azureDevOpsCsv },
    { layout: "Jira / Xray", file: "xray.csv", build: xrayCsv },
    { layout: "TestRail", file: "testrail.csv", build: testRailCsv },
    { layout: "generic CSV", file: "generic.csv", build: genericCsv },
    { layout: "JSON", file: "suite.json", build: (suite: TestSuite) => JSON.stringify(suite, null, 2) },
  ])("$layout", ({ file, build }) => {
    expectGolden(file, build(FIXTURE_SUITE));
  });

  test("Markdown", () => {
    // The creation time is shown in the user's own format; pin it.
    vi.spyOn(Date.prototype, "toLocaleString").mockReturnValue("3/4/2026, 10:05:00 AM");
    expectGolden("suite.md", suiteMarkdown(FIXTURE_SUITE));
  });

  test("the JSON file is the record itself, as the exporter built it", async () => {
    const { blob } = await buildExportFile(FIXTURE_SUITE, "json");
    expect(JSON.parse(await blob.text())).toEqual(FIXTURE_SUITE);
  });
});

describe("edge cases of the layouts", () => {
  const empty: TestSuite = { ...FIXTURE_SUITE, testCases: [], analysis: undefined };

  test.each([
    { layout: "Azure DevOps", build: azureDevOpsCsv, header: "ID,Work Item Type,Title,Test Step,Step Action,Step Expected,Area Path,Priority" },
    { layout: "Jira / Xray", build: xrayCsv, header: "Test Summary,Test Type,Action,Data,Expected Result,Priority,Labels" },
    { layout: "TestRail", build: testRailCsv, header: "Title,Type,Priority,Preconditions,Steps,Expected Result,References" },
    {
      layout: "generic CSV",
      build: genericCsv,
      header:
        "ID,Title,Objective,Feature,Module,Requirement Reference,Category,Priority,Severity,Preconditions,Test Data,Steps,Expected Results,Automation Candidate,Notes",
    },
  ])("a suite without cases gives the $layout header alone", ({ build, header }) => {
    expect(build(empty)).toBe(header);
  });

  test("a suite without cases gives the six heading lines of the Markdown", () => {
    vi.spyOn(Date.prototype, "toLocaleString").mockReturnValue("then");
    expect(suiteMarkdown(empty).split("\n")).toEqual([
      '# Sign-in, "quick" path',
      "",
      "**Module:** Accounts  ",
      "**Generated:** then  ",
      "**Provider:** openai  ",
      "**Test Cases:** 0",
      "",
    ]);
  });

  test.each([
    { what: "an empty module", module: "", areaPath: '"Sign-in, ""quick"" path"' },
    { what: "a module of blanks", module: "  ", areaPath: '"Sign-in, ""quick"" path"' },
    { what: "a module", module: "Accounts", areaPath: "Accounts" },
  ])("Azure DevOps Area Path with $what", ({ module, areaPath }) => {
    const [, row] = azureDevOpsCsv({ ...FIXTURE_SUITE, module, testCases: [FIXTURE_SUITE.testCases[0]] }).split("\r\n");
    expect(row.endsWith(`,${areaPath},1`)).toBe(true);
  });
});

describe("file names", () => {
  test.each(EXPORT_FORMATS.map((format) => ({ format })))("$format starts with the slug", ({ format }) => {
    expect(exportFileName(format, "sign-in", new Date())).toMatch(/^sign-in-/);
  });

  test("the workbook carries the UTC day, not the local one", () => {
    // Late on the 4th in New York is already the 5th in UTC.
    const now = new Date("2026-03-05T02:30:00.000Z");
    expect(exportFileName("excel", "sign-in", now)).toBe("sign-in-test-cases-2026-03-05.xlsx");
  });
});

describe("JSON export read back by the Suites import", () => {
  test("cases, analysis and input come back unchanged under the new id", async () => {
    const { blob } = await buildExportFile(FIXTURE_SUITE, "json");
    const imported = parseSuiteImport(await blob.text(), { id: "new-id", createdAt: "2026-05-01T00:00:00.000Z" });
    const { id: _id, createdAt: _createdAt, ...rest } = FIXTURE_SUITE;
    expect(imported).toMatchObject({ ...rest, id: "new-id", createdAt: "2026-05-01T00:00:00.000Z", deletedAt: null });
  });
});
