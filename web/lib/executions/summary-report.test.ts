import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, beforeEach, describe, expect, test, vi } from "vitest";
import { formatDateTime } from "@/lib/format";
import type { TestSuite } from "@/lib/generation/types";
import { COLORS, CONTENT_BOTTOM, MARGIN, PAGE_WIDTH, type Rgb } from "@/lib/pdf";
import { pdfFonts, qpdfCheck, readerText } from "@/lib/pdf/testing/readers";
import { makeRun, makeSuite } from "@/lib/storage/testing/fixtures";
import { makeCases } from "@/lib/suites/test-fixtures";
import type { ExecutionRun } from "@/lib/types/execution";
import { buildExecutionReportPdf, exportExecutionReport, passRateBarColour, reportPassRate } from "./summary-report";
import { entry, results } from "./test-fixtures";

const mocks = vi.hoisted(() => ({ downloadBlob: vi.fn(), logActivity: vi.fn() }));
vi.mock("@/lib/host/download", async (original) => ({ ...(await original<object>()), downloadBlob: mocks.downloadBlob }));
vi.mock("@/lib/stores/activity-store", () => ({ logActivity: mocks.logActivity }));
vi.mock("@/lib/pdf/logo", async () => {
  const png = readFileSync(new URL("../../public/tevarion-logo.png", import.meta.url));
  return { loadLogoDataUrl: async () => `data:image/png;base64,${png.toString("base64")}` };
});

let folder = "";
beforeAll(() => {
  folder = mkdtempSync(join(tmpdir(), "run-report-"));
});
afterAll(() => rmSync(folder, { recursive: true, force: true }));
beforeEach(() => vi.clearAllMocks());

const squeeze = (text: string) => text.replace(/\s+/g, " ").trim();

interface ReadBack {
  file: string;
  info: string;
  pages: string[];
}

let count = 0;
async function render(run: ExecutionRun, suite: TestSuite): Promise<ReadBack> {
  const blob = await buildExecutionReportPdf(run, suite);
  expect(blob.type).toBe("application/pdf");
  const file = join(folder, `report-${++count}.pdf`);
  writeFileSync(file, Buffer.from(await blob.arrayBuffer()));
  const info = execFileSync("pdfinfo", [file], { encoding: "utf8" });
  const total = Number(/^Pages:\s+(\d+)/m.exec(info)?.[1]);
  const pages = Array.from({ length: total }, (_, i) =>
    squeeze(execFileSync("pdftotext", ["-layout", "-f", String(i + 1), "-l", String(i + 1), file, "-"], { encoding: "utf8" })),
  );
  return { file, info, pages };
}

const near = (a: Rgb, b: Rgb) => a.every((value, i) => Math.abs(value - b[i]) <= 2);

// Bottom edges of the words that start with `prefix`, page by page.
function wordBottoms(file: string, prefix: string): number[][] {
  const html = execFileSync("pdftotext", ["-bbox", file, "-"], { encoding: "utf8" });
  return html
    .split("<page ")
    .slice(1)
    .map((page) => [...page.matchAll(/<word xMin="[\d.]+" yMin="[\d.]+" xMax="[\d.]+" yMax="([\d.]+)">([^<]*)<\/word>/g)].filter((m) => m[2].startsWith(prefix)).map((m) => Number(m[1])));
}

// The colour of one point of page 1 rendered at 72 dpi, so one pixel is one point.
function pixel(file: string, x: number, y: number): Rgb {
  const ppm = execFileSync("pdftoppm", ["-r", "72", "-f", "1", "-l", "1", "-x", String(x), "-y", String(y), "-W", "1", "-H", "1", file]);
  const data = ppm.subarray(ppm.length - 3);
  return [data[0], data[1], data[2]];
}

const suite = makeSuite({
  id: "s1",
  featureName: "Checkout",
  testCases: makeCases(5).map((testCase, i) => ({ ...testCase, title: `Pay case ${i + 1}`, category: i === 4 ? "Negative" : "Functional" })),
});
const STARTED = "2026-03-04T09:05:00.000Z";
const COMPLETED = "2026-03-04T09:17:30.000Z";
const completedRun = makeRun({
  suiteId: "s1",
  name: "Nightly 7",
  status: "completed",
  environment: "UAT",
  buildVersion: "2.4.0",
  browserDevice: "Firefox 130",
  tester: "Ada",
  startedAt: STARTED,
  completedAt: COMPLETED,
  results: {
    ...results({ "TC-001": "pass", "TC-002": "pass", "TC-003": "fail", "TC-004": "na" }),
    "TC-003": { ...entry("TC-003", "fail"), defectRef: "BUG-42", notes: "Card declined" },
    // Kept for a case no longer in the suite: in no figure and no row.
    "TC-999": entry("TC-999", "fail"),
  },
});

describe("the report", () => {
  test("header, meta cards, statistics, results and footers of a completed run", async () => {
    const read = await render(completedRun, suite);
    expect(read.info).toMatch(/Page size:\s+595\.28 x 841\.89 pts \(A4\)/);
    expect(read.pages).toHaveLength(1);
    const [page] = read.pages;
    expect(page.startsWith("Tevarion Execution Summary Report · Mar-04-2026 · v1.5.0 Nightly 7")).toBe(true);
    expect(page).toContain(
      `TEST SUITE ENVIRONMENT BUILD VERSION BROWSER / DEVICE Checkout UAT 2.4.0 Firefox 130 TESTER STARTED COMPLETED DURATION Ada ${formatDateTime(STARTED)} ${formatDateTime(COMPLETED)} 12m 30s`,
    );
    // 2 passed of 3 decided: N/A and the case that is gone are left out.
    expect(page).toContain("STATISTICS 5 2 1 0 1 Total Test Cases Passed Failed Blocked No Run PASS RATE 67%");
    expect(page).toContain(
      "TEST CASE RESULTS ID Title Category Result Defect Ref Notes TC-001 Pay case 1 Functional Pass — — TC-002 Pay case 2 Functional Pass — — " +
        "TC-003 Pay case 3 Functional Fail BUG-42 Card declined TC-004 Pay case 4 Functional N/A — — TC-005 Pay case 5 Negative No Run — —",
    );
    expect(page).not.toContain("TC-999");
    expect(page).not.toContain("NOTES");
    expect(page.endsWith("Generated by Tevarion Execution Summary Report Page 1 of 1")).toBe(true);
  });

  test("an in-progress run of an empty suite: dashes, zero tiles, a red bar 6 wide, only the table's head", async () => {
    const read = await render(makeRun({ name: "Empty", environment: "QA", tester: " ", startedAt: STARTED }), makeSuite({ testCases: [] }));
    const [page] = read.pages;
    expect(page).toContain(`Checkout QA — — TESTER STARTED COMPLETED DURATION — ${formatDateTime(STARTED)} In progress —`);
    expect(page).toContain("STATISTICS 0 0 0 0 0 Total Test Cases Passed Failed Blocked No Run PASS RATE 0%");
    expect(page).toMatch(/TEST CASE RESULTS ID Title Category Result Defect Ref Notes Generated by/);

    // The bar (at 50..56 across, 260..266 down) is red up to its minimum width, the track gray beyond.
    expect(near(pixel(read.file, 52, 263), COLORS.danger)).toBe(true);
    expect(near(pixel(read.file, 70, 263), COLORS.grayTint)).toBe(true);
  });

  test("notes taller than a page continue on the next pages, never past the footer", async () => {
    const notes = Array.from({ length: 150 }, (_, i) => `Note line ${i + 1}`).join("\n");
    const read = await render({ ...completedRun, notes }, suite);
    expect(read.pages.length).toBeGreaterThanOrEqual(3);
    read.pages.forEach((page, index) => {
      expect(page.endsWith(`Generated by Tevarion Execution Summary Report Page ${index + 1} of ${read.pages.length}`)).toBe(true);
    });
    // Every line stays above the footer rule.
    const bottoms = wordBottoms(read.file, "Note");
    expect(bottoms.filter((page) => page.length > 0).length).toBeGreaterThanOrEqual(2);
    expect(Math.max(...bottoms.flat())).toBeLessThan(CONTENT_BOTTOM);
    const text = read.pages.join(" ");
    const lines = [...text.matchAll(/Note line (\d+)/g)].map((match) => Number(match[1]));
    expect(lines).toEqual(Array.from({ length: 150 }, (_, i) => i + 1));
    expect(text.indexOf("NOTES")).toBeLessThan(text.indexOf("Note line 1 "));
    expect(text.indexOf("TEST CASE RESULTS")).toBeGreaterThan(text.indexOf("Note line 150"));
  });

  test("every script reads back from an embedded, subset Unicode font", async () => {
    const run = { ...completedRun, name: "Zahlung prüfen — 日本語 😀 Ω café", notes: "Привет мир\nשלום עולם\nمرحبا بالعالم" };
    const cases = suite.testCases.map((testCase, i) => (i === 0 ? { ...testCase, title: "Δοκιμή πληρωμής" } : testCase));
    const read = await render(run, { ...suite, testCases: cases });
    const text = readerText(read.file);
    for (const part of ["Zahlung prüfen — 日本語 □ Ω café", "Привет мир", "שלום עולם", "مرحبا بالعالم", "Δοκιμή πληρωμής"]) expect(text).toContain(part);
    expect(pdfFonts(read.file)).toEqual([
      { name: "TVSANS+DejaVuSansCondensed", type: "CID TrueType", embedded: true, subset: true, unicode: true },
      { name: "TVSBLD+DejaVuSansCondensed-Bold", type: "CID TrueType", embedded: true, subset: true, unicode: true },
      { name: "TVFALL+DroidSansFallbackFull", type: "CID TrueType", embedded: true, subset: true, unicode: true },
    ]);
    qpdfCheck(read.file);
  });

  test("a Latin-only report leaves the CJK font out and stays small", async () => {
    const read = await render(completedRun, suite);
    expect(pdfFonts(read.file).map((font) => font.name)).toEqual(["TVSANS+DejaVuSansCondensed", "TVSBLD+DejaVuSansCondensed-Bold"]);
    expect(statSync(read.file).size).toBeLessThan(80_000);
    qpdfCheck(read.file);
  });
});

describe("the results table at 500 cases", () => {
  const cases = makeCases(500).map((testCase, i) => ({ ...testCase, title: `Checkout case ${i + 1}: the shopper pays with a saved card and sees the receipt` }));
  const big = { ...suite, testCases: cases };
  const TOKEN = `https://example.test/${"a1b2c3d4e5/".repeat(27)}end`;
  const runWith = (notes: (i: number) => string) =>
    makeRun({ ...completedRun, results: Object.fromEntries(cases.map((c, i) => [c.id, { ...entry(c.id, "pass"), notes: notes(i) }])) });
  const pagesOf = (read: ReadBack) => read.pages.length;
  // Left edges of the head row's words on page 1.
  const headColumns = (file: string) => {
    const html = execFileSync("pdftotext", ["-bbox", "-f", "1", "-l", "1", file, "-"], { encoding: "utf8" });
    const words = [...html.matchAll(/<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)<\/word>/g)];
    const x = (word: string) => Number(words.find((m) => m[3] === word)?.[1]);
    return { title: x("Title"), category: x("Category"), notes: x("Notes"), right: Math.max(...words.map((m) => Number(m[2]))) };
  };

  test("short notes add no page, long tokens add only their own lines and widen no column", async () => {
    const [bare, short, tokens] = await Promise.all([
      render(runWith(() => ""), big),
      render(runWith((i) => (i % 10 === 0 ? "Paid after a retry." : "")), big),
      render(runWith((i) => (i % 7 === 0 ? TOKEN : "")), big),
    ]);
    expect(pagesOf(short)).toBe(pagesOf(bare));

    // The token is broken inside its cell: its pieces are lines of the Notes
    // column, and the report grows by those lines beyond the titles' own.
    const pieces = tokens.pages.join(" ").match(/\S*a1b2c3\S*/g) ?? [];
    const rowsWithToken = Math.ceil(500 / 7);
    const extraLines = pieces.length - 2 * rowsWithToken;
    expect(extraLines).toBeGreaterThan(0);
    const linesPerPage = Math.floor((CONTENT_BOTTOM - 80) / 9.2);
    expect(pagesOf(tokens)).toBeLessThanOrEqual(pagesOf(bare) + Math.ceil(extraLines / linesPerPage) + 1);

    const [plain, wide] = [headColumns(bare.file), headColumns(tokens.file)];
    expect(wide).toEqual(plain);
    expect(wide.category - wide.title).toBeGreaterThanOrEqual(140);
    expect(wide.right).toBeLessThanOrEqual(PAGE_WIDTH - MARGIN);
  }, 120_000);
});

describe("pass rate and its bar", () => {
  test.each([
    { counts: { pass: 4, fail: 1, blocked: 0, no_run: 3, na: 2 }, rate: 80 },
    { counts: { pass: 0, fail: 0, blocked: 0, no_run: 0, na: 5 }, rate: 0 },
    { counts: { pass: 0, fail: 0, blocked: 0, no_run: 0, na: 0 }, rate: 0 },
    { counts: { pass: 1, fail: 0, blocked: 1, no_run: 0, na: 0 }, rate: 50 },
  ])("$rate% from $counts", ({ counts, rate }) => {
    expect(reportPassRate(counts)).toBe(rate);
  });

  test.each([
    { rate: 100, colour: COLORS.success },
    { rate: 80, colour: COLORS.success },
    { rate: 79, colour: COLORS.warning },
    { rate: 50, colour: COLORS.warning },
    { rate: 49, colour: COLORS.danger },
    { rate: 0, colour: COLORS.danger },
  ])("a $rate% bar", ({ rate, colour }) => {
    expect(passRateBarColour(rate)).toBe(colour);
  });
});

describe("exporting", () => {
  test("a saved report is logged with the run's suite; a cancelled one is not", async () => {
    mocks.downloadBlob.mockResolvedValueOnce(true).mockResolvedValueOnce(false);
    await expect(exportExecutionReport(completedRun, suite)).resolves.toBe(true);
    const [blob, name] = mocks.downloadBlob.mock.calls[0] as [Blob, string];
    expect([blob.type, name.endsWith(".pdf")]).toEqual(["application/pdf", true]);
    expect(mocks.logActivity).toHaveBeenCalledExactlyOnceWith('Exported Execution Summary Report for "Nightly 7"', "s1");
    await expect(exportExecutionReport(completedRun, suite)).resolves.toBe(false);
    expect(mocks.logActivity).toHaveBeenCalledTimes(1);
  });

  test("a failed save rejects and logs nothing", async () => {
    mocks.downloadBlob.mockRejectedValueOnce(new Error("Couldn't write file /x.pdf: Permission denied"));
    await expect(exportExecutionReport(completedRun, suite)).rejects.toThrow("Permission denied");
    expect(mocks.logActivity).not.toHaveBeenCalled();
  });
});
