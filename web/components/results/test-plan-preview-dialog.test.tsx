// @vitest-environment happy-dom
import { act, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, test, vi } from "vitest";
import { makeSuite } from "@/lib/storage/testing/fixtures";
import { TestPlanPreviewDialog } from "./test-plan-preview-dialog";

const downloadBlob = vi.hoisted(() => vi.fn());
vi.mock("@/lib/host/download", async (original) => ({ ...(await original<object>()), downloadBlob }));
const logActivity = vi.hoisted(() => vi.fn());
vi.mock("@/lib/stores/activity-store", () => ({ logActivity }));

const SUITE = makeSuite({ id: "s-9", featureName: "Checkout Flow" });
const PDF = new Blob(["%PDF-1.3"], { type: "application/pdf" });

let created: string[];
let revoked: string[];
beforeEach(() => {
  downloadBlob.mockReset();
  logActivity.mockReset();
  created = [];
  revoked = [];
  vi.spyOn(URL, "createObjectURL").mockImplementation(() => {
    const url = `blob:preview-${created.length + 1}`;
    created.push(url);
    return url;
  });
  vi.spyOn(URL, "revokeObjectURL").mockImplementation((url) => void revoked.push(url));
  // The test DOM refuses to load frames and says so on the console.
  const consoleError = console.error.bind(console);
  vi.spyOn(console, "error").mockImplementation((...args: unknown[]) => {
    if (!String(args[0]).includes("Iframe page loading is disabled")) consoleError(...args);
  });
});

function show(build: () => Promise<Blob>, open = true) {
  const onOpenChange = vi.fn();
  const view = render(<TestPlanPreviewDialog suite={SUITE} open={open} onOpenChange={onOpenChange} buildTestPlanPdf={build} />);
  return {
    ...view,
    reopen: (next: boolean) =>
      view.rerender(<TestPlanPreviewDialog suite={SUITE} open={next} onOpenChange={onOpenChange} buildTestPlanPdf={build} />),
  };
}

describe("the test plan preview", () => {
  test.each([
    { what: "a saved file is logged", saved: true, logged: [['Exported Test Plan for "Checkout Flow"', "s-9"]] },
    { what: "a cancelled save dialog logs nothing", saved: false, logged: [] },
  ])("shows the PDF in a frame and downloads it; $what", async ({ saved, logged }) => {
    downloadBlob.mockResolvedValue(saved);
    show(async () => PDF);

    expect(screen.getByText("Generating preview…")).toBeTruthy();
    const frame = await screen.findByTitle("Test Plan PDF preview");
    expect(frame.getAttribute("src")).toBe("blob:preview-1");
    expect(screen.getByRole("heading", { name: "Test Plan Preview — Checkout Flow" })).toBeTruthy();

    await userEvent.click(screen.getByRole("button", { name: "Download" }));
    await waitFor(() => expect(downloadBlob).toHaveBeenCalledWith(PDF, "checkout-flow-test-plan.pdf"));
    await waitFor(() => expect(logActivity.mock.calls).toEqual(logged));
  });

  test("a failed build says so, keeps Download disabled and logs nothing", async () => {
    show(() => Promise.reject(new Error("boom")));

    expect(await screen.findByText("Failed to generate the PDF preview.")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Download" }) as HTMLButtonElement).disabled).toBe(true);
    expect(logActivity).not.toHaveBeenCalled();
  });

  test("a build that finishes after the dialog closed is discarded, and a shown PDF's URL is revoked on close", async () => {
    let finish!: (blob: Blob) => void;
    const view = show(() => new Promise((resolve) => (finish = resolve)));
    view.reopen(false);
    await act(async () => finish(PDF));
    expect(created).toEqual([]);

    const shown = show(async () => PDF);
    await screen.findByTitle("Test Plan PDF preview");
    shown.reopen(false);
    expect(revoked).toEqual(created);
  });
});
