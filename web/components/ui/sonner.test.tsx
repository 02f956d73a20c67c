// @vitest-environment happy-dom
import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { toast } from "@/lib/toast";
import { Toaster } from "./sonner";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  act(() => {
    toast.dismiss();
    vi.runAllTimers();
  });
  vi.useRealTimers();
});

function renderToaster() {
  document.documentElement.className = "light";
  return render(<Toaster />);
}

// The toast host picks up new toasts on the next tick.
function show(fn: () => void) {
  act(() => {
    fn();
    vi.advanceTimersByTime(0);
  });
}

function shownToasts() {
  return [...document.querySelectorAll("[data-sonner-toast]")].filter((node) => node.getAttribute("data-visible") === "true");
}

describe("toasts", () => {
  test("stay dark in the light theme", () => {
    renderToaster();
    show(() => toast("Saved"));
    expect(document.querySelector("[data-sonner-toaster]")?.getAttribute("data-sonner-theme")).toBe("dark");
  });

  test.each([
    { window: "a large window", small: false, shown: 3 },
    { window: "the default window or smaller", small: true, shown: 1 },
  ])("show at most $shown at once in $window", ({ small, shown }) => {
    const matchMedia = window.matchMedia.bind(window);
    const spy = vi.spyOn(window, "matchMedia").mockImplementation((query) => {
      const list = matchMedia(query);
      if (query.includes("max-height: 720px")) Object.defineProperty(list, "matches", { value: small });
      return list;
    });
    try {
      renderToaster();
      show(() => {
        for (const n of [1, 2, 3, 4, 5]) toast.info(`Notice ${n}`);
      });
      expect(shownToasts()).toHaveLength(shown);
    } finally {
      spy.mockRestore();
    }
  });

  test.each([
    ["success", (m: string) => toast.success(m), 3_000],
    ["info", (m: string) => toast.info(m), 4_000],
    ["warning", (m: string) => toast.warning(m), 5_000],
    ["error", (m: string) => toast.error(m), 6_000],
    ["plain", (m: string) => toast(m), 4_000],
    ["typed with its own duration", (m: string) => toast.error(m, { duration: 1_000 }), 1_000],
  ])("%s lasts its time", (_kind, showToast, duration) => {
    renderToaster();
    show(() => showToast("Something happened"));
    act(() => {
      vi.advanceTimersByTime(duration - 100);
    });
    expect(screen.queryByText("Something happened")).not.toBeNull();
    act(() => {
      vi.advanceTimersByTime(1_000);
    });
    expect(screen.queryByText("Something happened")).toBeNull();
  });
});
