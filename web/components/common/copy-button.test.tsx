// @vitest-environment happy-dom
import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { CopyButton } from "./copy-button";

const toastError = vi.hoisted(() => vi.fn());
vi.mock("@/lib/toast", () => ({ toast: { error: toastError } }));

const writeText = vi.fn<(text: string) => Promise<void>>();

beforeEach(() => {
  vi.useFakeTimers();
  Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
});
afterEach(() => {
  vi.useRealTimers();
  writeText.mockReset();
  toastError.mockReset();
});

async function click(name: string) {
  await act(async () => {
    fireEvent.click(screen.getByRole("button", { name }));
  });
}

describe("CopyButton", () => {
  test("copies, says Copied for 2 s, and a new copy restarts the 2 s", async () => {
    writeText.mockResolvedValue(undefined);
    render(<CopyButton text="TC-001" />);
    await click("Copy");
    expect(writeText).toHaveBeenCalledWith("TC-001");
    expect(screen.getByRole("button", { name: "Copied" })).toBeTruthy();

    act(() => vi.advanceTimersByTime(1_500));
    await click("Copied");
    act(() => vi.advanceTimersByTime(1_500));
    expect(screen.getByRole("button", { name: "Copied" })).toBeTruthy();
    act(() => vi.advanceTimersByTime(600));
    expect(screen.getByRole("button", { name: "Copy" })).toBeTruthy();
  });

  test("a refused clipboard shows the error toast and keeps the label", async () => {
    writeText.mockRejectedValue(new Error("denied"));
    render(<CopyButton text="x" label="Copy JSON" />);
    await click("Copy JSON");
    expect(toastError).toHaveBeenCalledWith("Couldn't copy to clipboard.");
    expect(screen.getByRole("button", { name: "Copy JSON" })).toBeTruthy();
  });

  test.each([
    ["empty text", { text: "" }],
    ["disabled", { text: "x", disabled: true }],
  ])("is disabled with %s", (_case, props) => {
    render(<CopyButton {...props} />);
    expect((screen.getByRole("button", { name: "Copy" }) as HTMLButtonElement).disabled).toBe(true);
  });
});
