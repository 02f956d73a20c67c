import ExcelJS from "exceljs";
import JSZip from "jszip";
import { describe, expect, test } from "vitest";
import { formatDateTime } from "@/lib/format";
import type { TestSuite } from "@/lib/generation/types";
import { FIXTURE_SUITE } from "./fixtures/suite";
import { buildWorkbook } from "./workbook";

async function readBack(suite: TestSuite): Promise<ExcelJS.Workbook> {
  const blob = await buildWorkbook(suite);
  expect(blob.type).toBe("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
  const workbook = new ExcelJS.Workbook();
  await workbook.xlsx.load(await blob.arrayBuffer());
  return workbook;
}

const sheetOf = (workbook: ExcelJS.Workbook, name: string) => {
  const sheet = workbook.getWorksheet(name);
  if (!sheet) throw new Error(`no sheet ${name}`);
  return sheet;
};

const column = (sheet: ExcelJS.Worksheet, letter: string, from: number, to: number) =>
  Array.from({ length: to - from + 1 }, (_, i) => sheet.getCell(`${letter}${from + i}`).value);

const conditionalFormats = (sheet: ExcelJS.Worksheet) =>
  (sheet as unknown as { conditionalFormattings: ExcelJS.ConditionalFormattingOptions[] }).conditionalFormattings;

const merges = (sheet: ExcelJS.Worksheet) => (sheet.model as unknown as { merges: string[] }).merges;

describe("the Test Cases sheet", () => {
  test("title band, subtitle, one heading row, frozen below it, widths", async () => {
    const workbook = await readBack(FIXTURE_SUITE);
    expect(workbook.worksheets.map((sheet) => sheet.name)).toEqual(["Test Cases", "Summary"]);
    expect(workbook.creator).toBe("Tevarion");
    expect(workbook.created.toISOString()).toBe(FIXTURE_SUITE.createdAt);

    const sheet = sheetOf(workbook, "Test Cases");
    expect(merges(sheet)).toEqual(["A1:K1", "A2:K2"]);
    expect(sheet.views[0]).toMatchObject({ state: "frozen", ySplit: 4 });
    expect(sheet.columns.map((c) => c.width)).toEqual([8, 14, 32, 10, 10, 28, 40, 40, 18, 10, 16]);

    const title = sheet.getCell("A1");
    expect(title.value).toBe(FIXTURE_SUITE.featureName);
    expect(title.font).toMatchObject({ name: "Calibri", bold: true, size: 15, color: { argb: "FFFFFFFF" } });
    expect(title.fill).toMatchObject({ pattern: "solid", fgColor: { argb: "FF1F3864" }, bgColor: { argb: "FF333333" } });
    expect(title.alignment).toMatchObject({ horizontal: "left", indent: 1, vertical: "middle" });
    expect(sheet.getRow(1).height).toBe(24);
    expect(sheet.getCell("A2").value).toBe(`Accounts · Generated ${formatDateTime(FIXTURE_SUITE.createdAt)} · via OpenAI`);
    expect(sheet.getCell("A2").font).toMatchObject({ italic: true, size: 9, color: { argb: "FF6B7280" } });

    expect(sheet.getRow(3).cellCount).toBe(0);
    expect(column(sheet, "A", 1, 4).slice(2)).toEqual([null, "ID"]);
    expect((sheet.getRow(4).values as unknown[]).slice(1)).toEqual([
      "ID",
      "AC Ref",
      "Scenario",
      "Priority",
      "Severity",
      "Preconditions",
      "Test Steps",
      "Expected Outcome",
      "Actual Outcome",
      "Result",
      "Tested By / Date",
    ]);
    const heading = sheet.getCell("G4");
    expect(heading.fill).toMatchObject({ fgColor: { argb: "FF2E5496" }, bgColor: { argb: "FF1F3864" } });
    expect(heading.border.left).toEqual({ style: "thin", color: { argb: "FFD1D5DB" } });
    expect(heading.alignment).toMatchObject({ horizontal: "center", vertical: "middle", wrapText: true });
  });

  test("one row per case, AC Ref from the traceability or the category", async () => {
    const sheet = sheetOf(await readBack(FIXTURE_SUITE), "Test Cases");
    expect(sheet.rowCount).toBe(7);
    expect(column(sheet, "A", 5, 7)).toEqual(["TC-001", "TC-002", "TC-003"]);
    // Referenced by two criteria, by one, by none.
    expect(column(sheet, "B", 5, 7)).toEqual(["Valid credentials sign in, Wrong passwords are refused", "Wrong passwords are refused", "Validation"]);
    expect(sheet.getCell("G5").value).toBe("1. Open the sign-in page.\n2. Enter the e-mail and password.\n3. Press Sign in.");
    expect(column(sheet, "J", 5, 7)).toEqual(["No Run", "No Run", "No Run"]);
    expect(column(sheet, "I", 5, 5)).toEqual([""]);
    expect(sheet.getCell("D6").alignment).toMatchObject({ horizontal: "center", vertical: "middle", wrapText: true });
    expect(sheet.getCell("C6").alignment).toMatchObject({ vertical: "top", wrapText: true });
    expect(sheet.getCell("K7").border.bottom).toEqual({ style: "thin", color: { argb: "FFD1D5DB" } });
  });

  test("text that looks like a formula stays text", async () => {
    const sheet = sheetOf(await readBack(FIXTURE_SUITE), "Test Cases");
    const steps = sheet.getCell("G6");
    expect(steps.type).toBe(ExcelJS.ValueType.String);
    expect(steps.value).toBe('1. Enter a wrong password, twice\n2. =HYPERLINK("http://x.invalid")');
    const formula = await readBack({ ...FIXTURE_SUITE, testCases: [{ ...FIXTURE_SUITE.testCases[0], title: "=1+1", id: "=A1" }] });
    const row = sheetOf(formula, "Test Cases").getRow(5);
    expect([row.getCell(1).type, row.getCell(3).type]).toEqual([ExcelJS.ValueType.String, ExcelJS.ValueType.String]);
    expect(row.getCell(3).value).toBe("=1+1");
  });

  test("every Result cell offers the five results, blank not allowed", async () => {
    const sheet = sheetOf(await readBack(FIXTURE_SUITE), "Test Cases");
    for (const address of ["J5", "J6", "J7"]) {
      const validation = sheet.getCell(address).dataValidation;
      expect(validation).toMatchObject({ type: "list", formulae: ['"No Run,Pass,Fail,Blocked,N/A"'] });
      expect(validation.allowBlank).toBeFalsy();
    }
    expect(sheet.getCell("J4").dataValidation).toBeUndefined();
    expect(sheet.getCell("J8").dataValidation).toBeUndefined();
  });

  test.each([
    { cases: 1, sqref: "J5" },
    { cases: 6, sqref: "J5:J10" },
    { cases: 12, sqref: "J5:J16" },
  ])("the sheet of $cases case(s) holds one validation over its Result cells", async ({ cases, sqref }) => {
    const testCases = Array.from({ length: cases }, (_, i) => ({ ...FIXTURE_SUITE.testCases[0], id: `TC-${String(i + 1).padStart(3, "0")}` }));
    const zip = await JSZip.loadAsync(await (await buildWorkbook({ ...FIXTURE_SUITE, testCases })).arrayBuffer());
    const xml = await zip.file("xl/worksheets/sheet1.xml")!.async("string");
    const validations = [...xml.matchAll(/<dataValidation [^>]*sqref="([^"]*)"/g)].map((match) => match[1]);
    expect(validations).toEqual([sqref]);
    expect(xml).toContain('<dataValidations count="1">');
  });

  test("conditional fills over Priority, Severity and Result of the case rows", async () => {
    const sheet = sheetOf(await readBack(FIXTURE_SUITE), "Test Cases");
    const formats = conditionalFormats(sheet).map(({ ref, rules }) => ({
      ref,
      rules: rules.map((rule) => {
        const { style, priority, formulae, operator, type } = rule as ExcelJS.CellIsRuleType;
        const fill = style?.fill as ExcelJS.FillPattern;
        return { type, operator, priority, value: formulae?.[0], fill: fill?.bgColor?.argb, font: style?.font?.color?.argb };
      }),
    }));
    const rule = (priority: number, value: string, fill: string, font: string) => ({
      type: "cellIs",
      operator: "equal",
      priority,
      value: `"${value}"`,
      fill,
      font,
    });
    expect(formats).toEqual([
      { ref: "D5:D7", rules: [rule(1, "High", "FFFEE2E2", "FF991B1B"), rule(2, "Medium", "FFFEF3C7", "FF92400E"), rule(3, "Low", "FFDCFCE7", "FF166534")] },
      {
        ref: "E5:E7",
        rules: [
          rule(1, "Critical", "FFFECACA", "FF7F1D1D"),
          rule(2, "Major", "FFFED7AA", "FF9A3412"),
          rule(3, "Minor", "FFFEF9C3", "FF854D0E"),
          rule(4, "Trivial", "FFF3F4F6", "FF4B5563"),
        ],
      },
      {
        ref: "J5:J7",
        rules: [
          rule(1, "Pass", "FFDCFCE7", "FF166534"),
          rule(2, "Fail", "FFFEE2E2", "FF991B1B"),
          rule(3, "Blocked", "FFFEF3C7", "FF92400E"),
          rule(4, "No Run", "FFF3F4F6", "FF4B5563"),
          rule(5, "N/A", "FFE0E7FF", "FF3730A3"),
        ],
      },
    ]);
  });
});

describe("the Summary sheet", () => {
  test("overview, execution formulas, AC coverage and the three blocks", async () => {
    const sheet = sheetOf(await readBack(FIXTURE_SUITE), "Summary");
    expect(merges(sheet)).toEqual(["A1:F1", "A2:F2"]);
    expect(sheet.columns.map((c) => c.width)).toEqual([20, 14, 6, 40, 4, 24]);
    expect(sheet.getCell("A1").value).toBe('Sign-in, "quick" path — Test Case Summary');
    expect(sheet.getCell("A1").fill).toMatchObject({ fgColor: { argb: "FF1F3864" } });
    expect(sheet.getCell("A4").value).toBe("Overview");
    expect(sheet.getCell("A4").font).toMatchObject({ bold: true, size: 12 });
    expect(column(sheet, "A", 5, 9)).toEqual(["Feature Name", "Module", "Provider", "Generated", "Total Test Cases"]);
    expect(column(sheet, "B", 5, 9)).toEqual([FIXTURE_SUITE.featureName, "Accounts", "OpenAI", formatDateTime(FIXTURE_SUITE.createdAt), 3]);
    expect([sheet.getCell("A11").value, sheet.getCell("D11").value]).toEqual(["Execution", "AC Coverage"]);

    expect(column(sheet, "A", 12, 18)).toEqual(["No Run", "Pass", "Fail", "Blocked", "N/A", "Total scenarios", "% executed"]);
    expect(sheet.getCell("A13").fill).toMatchObject({ fgColor: { argb: "FFDCFCE7" } });
    expect(sheet.getCell("A13").font).toMatchObject({ bold: true, color: { argb: "FF166534" } });
    const formulas = column(sheet, "B", 12, 18).map((value) => (value as ExcelJS.CellFormulaValue).formula);
    expect(formulas).toEqual([
      `COUNTIF('Test Cases'!J5:J7,"No Run")`,
      `COUNTIF('Test Cases'!J5:J7,"Pass")`,
      `COUNTIF('Test Cases'!J5:J7,"Fail")`,
      `COUNTIF('Test Cases'!J5:J7,"Blocked")`,
      `COUNTIF('Test Cases'!J5:J7,"N/A")`,
      "COUNTA('Test Cases'!A5:A7)",
      "IF(B17=0,0,(B13+B14+B15)/B17)",
    ]);
    expect(sheet.getCell("B18").numFmt).toBe("0%");

    expect(column(sheet, "D", 12, 14)).toEqual(["Valid credentials sign in", "Wrong passwords are refused", "Accounts lock after five tries"]);
    expect(column(sheet, "F", 12, 14)).toEqual(["TC-001", "TC-001, TC-002", "—"]);

    // Row 19 stays empty below the execution block, the taller of the two.
    expect(column(sheet, "A", 19, 35)).toEqual([
      null,
      "By Category",
      "Functional",
      "Negative",
      "Validation",
      null,
      "By Priority",
      "High",
      "Medium",
      "Low",
      null,
      "By Severity",
      "Critical",
      "Major",
      "Trivial",
      null,
      null,
    ]);
    expect(column(sheet, "B", 21, 23)).toEqual([1, 1, 1]);
    expect(sheet.getCell("A21").fill).toBeUndefined();
    expect(sheet.getCell("A27").fill).toMatchObject({ fgColor: { argb: "FFFEF3C7" } });
    expect(sheet.getCell("A33").font).toMatchObject({ bold: true, color: { argb: "FF4B5563" } });
  });

  test("a long traceability pushes the blocks below it", async () => {
    const traceability = Array.from({ length: 9 }, (_, i) => ({ acceptanceCriterion: `AC ${i + 1}`, testCaseIds: ["TC-001"] }));
    const suite = { ...FIXTURE_SUITE, analysis: { ...FIXTURE_SUITE.analysis!, traceability } };
    const sheet = sheetOf(await readBack(suite), "Summary");
    expect(sheet.getCell("D20").value).toBe("AC 9");
    expect([sheet.getCell("A21").value, sheet.getCell("A22").value]).toEqual([null, "By Category"]);
  });
});

describe("a suite without cases, module or analysis", () => {
  const empty: TestSuite = { ...FIXTURE_SUITE, module: "", testCases: [], analysis: undefined };

  test("the first sheet ends at the headings and the summary shows zeros", async () => {
    const workbook = await readBack(empty);
    const cases = sheetOf(workbook, "Test Cases");
    expect(cases.rowCount).toBe(4);
    expect(conditionalFormats(cases)).toEqual([]);
    expect(String(cases.getCell("A2").value)).toMatch(/^ · Generated /);

    const summary = sheetOf(workbook, "Summary");
    expect(column(summary, "B", 12, 17)).toEqual([0, 0, 0, 0, 0, 0]);
    expect((summary.getCell("B18").value as ExcelJS.CellFormulaValue).formula).toBe("IF(B17=0,0,(B13+B14+B15)/B17)");
    expect(column(summary, "D", 12, 14)).toEqual([null, null, null]);
    expect(column(summary, "A", 20, 26)).toEqual(["By Category", null, "By Priority", null, "By Severity", null, null]);
  });

  test("without analysis every AC Ref is the category", async () => {
    const sheet = sheetOf(await readBack({ ...FIXTURE_SUITE, analysis: undefined }), "Test Cases");
    expect(column(sheet, "B", 5, 7)).toEqual(["Functional", "Negative", "Validation"]);
  });
});
