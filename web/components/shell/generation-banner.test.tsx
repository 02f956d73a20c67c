// @vitest-environment happy-dom
import { act, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { generateSessionStore } from "@/lib/stores/generate-session-store";
import { GenerationBanner } from "./generation-banner";

const navigation = vi.hoisted(() => ({ pathname: "/suites", push: vi.fn() }));
vi.mock("next/navigation", () => ({
  usePathname: () => navigation.pathname,
  useRouter: () => ({ push: navigation.push }),
}));

let signal: AbortSignal | null = null;

beforeEach(() => {
  navigation.pathname = "/suites";
  navigation.push.mockReset();
});
afterEach(() => {
  act(() => generateSessionStore.stopGenerating());
  signal = null;
});

function start() {
  act(() => {
    signal = generateSessionStore.startGenerating();
  });
}

describe("generation banner", () => {
  test.each([
    ["/suites", true],
    ["/", true],
    ["/generate", false],
    ["/generate/", false],
  ])("while generating, on %s it shows: %s", (pathname, shown) => {
    navigation.pathname = pathname;
    render(<GenerationBanner />);
    expect(screen.queryByText("Generating test cases...")).toBeNull();
    start();
    expect(screen.queryByText("Generating test cases...") !== null).toBe(shown);
  });

  test("counts the seconds, View goes to the page, and a confirmed cancel aborts the run", async () => {
    const user = userEvent.setup();
    render(<GenerationBanner />);
    start();
    await waitFor(() => expect(screen.getByText("0s elapsed")).toBeTruthy());

    await user.click(screen.getByRole("button", { name: "View" }));
    expect(navigation.push).toHaveBeenCalledWith("/generate");

    await user.click(screen.getByRole("button", { name: "Cancel generation" }));
    expect(screen.getByText("Cancel generation?")).toBeTruthy();
    expect(
      screen.getByText(
        "This will stop the in-progress test case generation. Any partial results will be discarded and can't be recovered.",
      ),
    ).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Keep Generating" }));
    expect(signal?.aborted).toBe(false);

    await user.click(screen.getByRole("button", { name: "Cancel generation" }));
    await user.click(await screen.findByRole("button", { name: "Cancel Generation" }));
    expect(signal?.aborted).toBe(true);

    // The run that owns the signal ends the session; the banner goes with it.
    act(() => generateSessionStore.stopGenerating());
    expect(screen.queryByText("Generating test cases...")).toBeNull();
  });
});
