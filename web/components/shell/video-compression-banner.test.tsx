// @vitest-environment happy-dom
import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { videoCompressSessionStore } from "@/lib/tools/video-compress-session";
import { VideoCompressionBanner } from "./video-compression-banner";

const navigation = vi.hoisted(() => ({ pathname: "/kanban", push: vi.fn() }));
vi.mock("next/navigation", () => ({
  usePathname: () => navigation.pathname,
  useRouter: () => ({ push: navigation.push }),
}));
const cancelCompression = vi.hoisted(() => vi.fn());
vi.mock("@/lib/tools/video-engine", async (original) => ({ ...(await original<object>()), cancelCompression, compressVideo: () => new Promise(() => {}) }));

beforeEach(() => {
  navigation.pathname = "/kanban";
  navigation.push.mockReset();
  cancelCompression.mockReset();
});
afterEach(() => act(() => videoCompressSessionStore.reset()));

describe("video compression banner", () => {
  test.each([
    ["/kanban", "working", true],
    ["/", "working", true],
    ["/tools", "working", false],
    ["/tools/", "working", false],
    ["/kanban", "done", false],
  ] as const)("on %s with a %s session it shows: %s", (pathname, status, shown) => {
    navigation.pathname = pathname;
    videoCompressSessionStore.replace({ status, stage: "Compressing..." });
    render(<VideoCompressionBanner />);
    expect(screen.queryByText("Compressing video...") !== null).toBe(shown);
  });

  test("shows the stage with progress above 0, opens the Toolbox, and cancels at once", () => {
    render(<VideoCompressionBanner />);
    act(() => videoCompressSessionStore.start(new File([new Uint8Array(10)], "clip.mp4"), "medium"));
    expect(screen.getByText("Starting...")).toBeTruthy();
    act(() => videoCompressSessionStore.replace({ status: "working", stage: "Compressing...", progress: 37 }));
    expect(screen.getByText("Compressing... 37%")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "View" }));
    expect(navigation.push).toHaveBeenCalledWith("/tools");
    fireEvent.click(screen.getByRole("button", { name: "Cancel compression" }));
    expect(cancelCompression).toHaveBeenCalledTimes(1);
  });
});
