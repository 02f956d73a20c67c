// @vitest-environment happy-dom
import { act, fireEvent, render, screen } from "@testing-library/react";
import { useRef, useState } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { useRevealNewResult } from "./reveal-result";

// A panel 300 px tall at the top of the window; each element's box comes from
// its data-top and data-height, shifted by the panel's scroll.
function Panel({ resultTop, resultHeight }: { resultTop: number; resultHeight: number }) {
  const ref = useRef<HTMLElement>(null);
  const [shown, setShown] = useState(false);
  useRevealNewResult(ref);
  return (
    <>
      <button type="button" onClick={() => setShown(true)}>
        Outside
      </button>
      <section ref={ref} data-testid="panel" data-top="0" data-height="300">
        <button type="button" onClick={() => setShown(true)}>
          Generate
        </button>
        {shown && <div data-top={resultTop} data-height={resultHeight} />}
      </section>
    </>
  );
}

beforeEach(() => {
  vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (this: Element) {
    const panel = document.querySelector<HTMLElement>("[data-testid=panel]");
    const top = Number(this.getAttribute("data-top") ?? 0) - (this === panel ? 0 : (panel?.scrollTop ?? 0));
    const height = Number(this.getAttribute("data-height") ?? 0);
    return DOMRect.fromRect({ x: 0, y: top, width: 200, height });
  });
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(300);
});
afterEach(() => vi.restoreAllMocks());

async function press(name: string) {
  await act(async () => {
    fireEvent.click(screen.getByRole("button", { name }));
  });
}

describe("a result drawn after a press in the panel", () => {
  test.each([
    { where: "below the fold", top: 400, height: 100, scroll: 200 },
    { where: "taller than the panel", top: 400, height: 500, scroll: 400 },
    { where: "already in view", top: 100, height: 100, scroll: 0 },
  ])("$where scrolls the panel by $scroll px", async ({ top, height, scroll }) => {
    render(<Panel resultTop={top} resultHeight={height} />);
    await press("Generate");
    expect(screen.getByTestId("panel").scrollTop).toBe(scroll);
  });

  test("a press outside the panel leaves it where it is", async () => {
    render(<Panel resultTop={400} resultHeight={100} />);
    await press("Outside");
    expect(screen.getByTestId("panel").scrollTop).toBe(0);
  });
});
