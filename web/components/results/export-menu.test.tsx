// @vitest-environment happy-dom
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, test, vi } from "vitest";
import { EXPORT_FORMAT_DESCRIPTIONS, EXPORT_FORMAT_LABELS, EXPORT_FORMATS } from "@/lib/exports/formats";
import { makeSuite } from "@/lib/storage/testing/fixtures";

const exportTestSuites = vi.hoisted(() => vi.fn());
vi.mock("@/lib/exports/export-suites", () => ({ exportTestSuites }));

const { ExportMenu } = await import("./export-menu");

beforeEach(() => {
  exportTestSuites.mockReset().mockResolvedValue(undefined);
});

describe("the Export menu", () => {
  test("lists every format in order with its description and exports the shown suite", async () => {
    const suite = makeSuite();
    render(<ExportMenu suite={suite} />);
    await userEvent.click(screen.getByRole("button", { name: "Export" }));
    const items = await screen.findAllByRole("menuitem");
    expect(items.map((item) => item.textContent)).toEqual(EXPORT_FORMATS.map((f) => EXPORT_FORMAT_LABELS[f] + EXPORT_FORMAT_DESCRIPTIONS[f]));

    await userEvent.click(screen.getByRole("menuitem", { name: /Jira \/ Xray CSV/ }));
    expect(exportTestSuites).toHaveBeenCalledWith([suite], "xrayCsv");
  });

  test("a failed export is left to the export's own error toast, nothing escapes", async () => {
    exportTestSuites.mockRejectedValue(new Error("disk full"));
    const unhandled = vi.fn();
    process.on("unhandledRejection", unhandled);
    render(<ExportMenu suite={makeSuite()} />);
    await userEvent.click(screen.getByRole("button", { name: "Export" }));
    await userEvent.click(await screen.findByRole("menuitem", { name: /JSON/ }));
    await new Promise((resolve) => setTimeout(resolve, 0));
    process.off("unhandledRejection", unhandled);
    expect(exportTestSuites).toHaveBeenCalledTimes(1);
    expect(unhandled).not.toHaveBeenCalled();
  });

  test("without a suite the button is disabled", () => {
    render(<ExportMenu suite={undefined} />);
    expect((screen.getByRole("button", { name: "Export" }) as HTMLButtonElement).disabled).toBe(true);
  });
});
