// @vitest-environment happy-dom
import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { ExampleDialog } from "./example-dialog";
import { exampleToText, GENERATE_EXAMPLES } from "./examples";

const toastMock = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn() }));
vi.mock("@/lib/toast", () => ({ toast: toastMock }));

const writeText = vi.fn<(text: string) => Promise<void>>();

beforeEach(() => {
  vi.useFakeTimers();
  Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
});
afterEach(() => {
  vi.useRealTimers();
  vi.clearAllMocks();
});

async function click(name: string) {
  await act(async () => {
    fireEvent.click(screen.getByRole("button", { name }));
  });
}

function renderDialog() {
  render(<ExampleDialog open onOpenChange={() => {}} formHasContent={false} onUse={() => {}} />);
}

describe("Copy Example", () => {
  test("copies the shown example, says Copied! for 2 s", async () => {
    writeText.mockResolvedValue(undefined);
    renderDialog();
    await click("Document Upload");
    await click("Copy Example");
    expect(writeText).toHaveBeenCalledWith(exampleToText(GENERATE_EXAMPLES[4]));
    expect(toastMock.success).toHaveBeenCalledWith("Example copied to clipboard.");
    expect(screen.getByRole("button", { name: "Copied!" })).toBeTruthy();
    act(() => vi.advanceTimersByTime(2_000));
    expect(screen.getByRole("button", { name: "Copy Example" })).toBeTruthy();
  });

  test("a refused clipboard shows the error toast", async () => {
    writeText.mockRejectedValue(new Error("denied"));
    renderDialog();
    await click("Copy Example");
    expect(toastMock.error).toHaveBeenCalledWith("Couldn't copy to clipboard.");
    expect(toastMock.success).not.toHaveBeenCalled();
    expect(screen.getByRole("button", { name: "Copy Example" })).toBeTruthy();
  });
});
