import { readFileSync } from "node:fs";
import { beforeEach, expect, test, vi } from "vitest";
import { makeRun, makeSuite } from "@/lib/storage/testing/fixtures";
import { makeCase } from "@/lib/suites/test-fixtures";
import { exportRunResultsCsv, runResultsCsvFileName } from "./results-csv";
import { entry } from "./test-fixtures";

const mocks = vi.hoisted(() => ({ downloadBlob: vi.fn() }));
vi.mock("@/lib/host/download", async (original) => ({ ...(await original<object>()), downloadBlob: mocks.downloadBlob }));
beforeEach(() => mocks.downloadBlob.mockReset().mockResolvedValue(true));

// Separators, quotes, line breaks, a lone carriage return, text that looks
// like a formula (kept as typed, as every CSV export writes it), accents, a
// case without a result, and a result kept for a case the suite no longer has.
const suite = makeSuite({
  testCases: [
    { ...makeCase("TC-001"), title: 'Pay, then "confirm"', category: "Functional", priority: "High" },
    { ...makeCase("TC-002"), title: "=SUM(A1:A3)", category: "Negative", priority: "Low" },
    { ...makeCase("TC-003"), title: "Café receipt", category: "UI", priority: "Medium" },
  ],
});
const run = makeRun({
  name: "Nightly / Build 7",
  results: {
    "TC-001": { ...entry("TC-001", "fail", "2026-03-04T09:05:00.000Z"), actualResult: "Error 500\nthen blank", defectRef: "BUG-1", notes: "+1 retried" },
    "TC-002": { ...entry("TC-002", "na", null), notes: "line\rbreak" },
    "TC-GONE": entry("TC-GONE", "pass"),
  },
});

test("the results CSV matches the golden file byte for byte: header, CRLF, no byte-order mark", async () => {
  await exportRunResultsCsv(run, suite);
  const [blob, name] = mocks.downloadBlob.mock.calls[0] as [Blob, string];
  expect(blob.type).toBe("text/csv;charset=utf-8");
  expect(name).toBe("nightly-build-7-results.csv");
  const bytes = Buffer.from(await blob.arrayBuffer());
  expect(bytes.equals(readFileSync(new URL("./fixtures/run-results.csv", import.meta.url)))).toBe(true);
});

test("a suite without cases gives the header row only", async () => {
  await exportRunResultsCsv(run, makeSuite({ testCases: [] }));
  const [blob] = mocks.downloadBlob.mock.calls[0] as [Blob];
  expect(await blob.text()).toBe("ID,Title,Category,Priority,Result,Actual Result,Defect Reference,Notes,Executed At");
});

test.each([
  { name: "Sprint 12 — Regression!", file: "sprint-12-regression-results.csv" },
  { name: "夜间", file: "test-suite-results.csv" },
])("file name of $name", ({ name, file }) => {
  expect(runResultsCsvFileName(makeRun({ name }))).toBe(file);
});
