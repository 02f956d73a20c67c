import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { TestSuite } from "@/lib/generation/types";
import { FIXTURE_SUITE } from "./fixtures/suite";

const { downloadBlob, logActivity, toastError } = vi.hoisted(() => ({
  downloadBlob: vi.fn<(blob: Blob, fileName: string) => Promise<boolean>>(),
  logActivity: vi.fn(),
  toastError: vi.fn(),
}));
vi.mock("@/lib/host/download", async (original) => ({ ...(await original<object>()), downloadBlob }));
vi.mock("@/lib/stores/activity-store", () => ({ logActivity }));
vi.mock("@/lib/toast", () => ({ toast: { error: toastError } }));

const { exportTestSuites } = await import("./export-suites");

const suite = (n: number): TestSuite => ({ ...FIXTURE_SUITE, id: `suite-${n}`, featureName: `Feature ${n}` });
const savedNames = () => downloadBlob.mock.calls.map(([, name]) => name);

// Lets pending promise callbacks run without moving the fake clock.
const settle = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "Date"] });
  vi.setSystemTime(new Date("2026-03-05T02:30:00.000Z"));
  downloadBlob.mockReset().mockResolvedValue(true);
  logActivity.mockReset();
  toastError.mockReset();
});
afterEach(() => vi.useRealTimers());

describe("exportTestSuites", () => {
  test("one file per suite, each started 150 ms after the previous one was saved", async () => {
    let finishFirst!: (saved: boolean) => void;
    downloadBlob.mockImplementationOnce(() => new Promise((resolve) => (finishFirst = resolve)));
    const done = exportTestSuites([suite(1), suite(2), suite(3)], "xrayCsv");
    await settle();
    expect(savedNames()).toEqual(["feature-1-xray.csv"]);

    // The pause starts only once the first save dialog has closed.
    await vi.advanceTimersByTimeAsync(500);
    expect(downloadBlob).toHaveBeenCalledTimes(1);
    finishFirst(true);
    await vi.advanceTimersByTimeAsync(149);
    expect(downloadBlob).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(downloadBlob).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(150);
    await done;

    expect(savedNames()).toEqual(["feature-1-xray.csv", "feature-2-xray.csv", "feature-3-xray.csv"]);
    expect(logActivity.mock.calls).toEqual([
      ['Exported "Feature 1" as Jira / Xray CSV', "suite-1"],
      ['Exported "Feature 2" as Jira / Xray CSV', "suite-2"],
      ['Exported "Feature 3" as Jira / Xray CSV', "suite-3"],
    ]);
    expect(toastError).not.toHaveBeenCalled();
  });

  test("a cancelled save dialog skips only that suite's activity entry", async () => {
    downloadBlob.mockResolvedValueOnce(true).mockResolvedValueOnce(false).mockResolvedValueOnce(true);
    const done = exportTestSuites([suite(1), suite(2), suite(3)], "markdown");
    await vi.advanceTimersByTimeAsync(300);
    await done;
    expect(downloadBlob).toHaveBeenCalledTimes(3);
    expect(logActivity.mock.calls.map(([, id]) => id)).toEqual(["suite-1", "suite-3"]);
    expect(toastError).not.toHaveBeenCalled();
  });

  test.each([
    {
      what: "the save fails",
      arrange: () => downloadBlob.mockResolvedValueOnce(true).mockRejectedValueOnce(new Error("Couldn't write file x: No space left on device")),
      second: suite(2),
      files: 2,
    },
    // A record without its case list cannot be turned into a file.
    { what: "building the file fails", arrange: () => {}, second: { ...suite(2), testCases: null } as unknown as TestSuite, files: 1 },
  ])("when $what the run stops, logs nothing for that suite, shows one error and rejects", async ({ arrange, second, files }) => {
    arrange();
    const done = exportTestSuites([suite(1), second, suite(3)], "csv");
    const outcome = expect(done).rejects.toThrow();
    await vi.advanceTimersByTimeAsync(1000);
    await outcome;
    expect(downloadBlob).toHaveBeenCalledTimes(files);
    expect(logActivity.mock.calls).toEqual([['Exported "Feature 1" as Generic CSV', "suite-1"]]);
    expect(toastError).toHaveBeenCalledTimes(1);
    expect(toastError.mock.calls[0][0]).toMatch(/^Couldn't export "Feature 2" as Generic CSV: ./);
  });

  test("the workbook goes out under the UTC day with the workbook type", async () => {
    vi.useRealTimers();
    await exportTestSuites([suite(1)], "excel");
    const [[blob, name]] = downloadBlob.mock.calls;
    expect(name).toBe(`feature-1-test-cases-${new Date().toISOString().slice(0, 10)}.xlsx`);
    expect(blob.type).toBe("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    expect(logActivity).toHaveBeenCalledWith('Exported "Feature 1" as Excel (.xlsx)', "suite-1");
  });
});
