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

// A tool that answers while typing: its result, drawn anew for each value.
function TypingPanel({ fieldTop, resultTop, resultHeight }: { fieldTop: number; resultTop: number; resultHeight: number }) {
  const ref = useRef<HTMLElement>(null);
  const [value, setValue] = useState("");
  useRevealNewResult(ref);
  return (
    <section ref={ref} data-testid="panel" data-top="0" data-height="300">
      <input aria-label="Pattern" data-top={fieldTop} data-height="36" value={value} onChange={(event) => setValue(event.target.value)} />
      <button type="button">Other</button>
      {value !== "" && <div key={value} data-testid="result" data-top={resultTop} data-height={resultHeight} />}
    </section>
  );
}

// A field that filters a list scrolling in a box of its own, the box in view.
function FilterPanel() {
  const ref = useRef<HTMLElement>(null);
  const [value, setValue] = useState("");
  useRevealNewResult(ref);
  return (
    <section ref={ref} data-testid="panel" data-top="0" data-height="300">
      <input aria-label="Pattern" data-top="20" data-height="36" value={value} onChange={(event) => setValue(event.target.value)} />
      <div data-top="60" data-height="200" data-scroll-height="1000" style={{ overflowY: "auto" }}>
        {value !== "" && <div key={value} data-top="900" data-height="40" />}
      </div>
    </section>
  );
}

async function type(value: string) {
  const field = screen.getByRole("textbox", { name: "Pattern" });
  await act(async () => {
    field.focus();
    fireEvent.input(field, { target: { value } });
  });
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

describe("a result drawn while typing", () => {
  test.each([
    { where: "below the fold", fieldTop: 250, top: 400, height: 100, scroll: 200 },
    { where: "further down than the field can rise", fieldTop: 120, top: 400, height: 100, scroll: 120 },
    { where: "taller than the panel", fieldTop: 250, top: 400, height: 500, scroll: 250 },
    { where: "already in view", fieldTop: 20, top: 100, height: 100, scroll: 0 },
  ])("$where scrolls the panel by $scroll px and keeps the field in view and focused", async ({ fieldTop, top, height, scroll }) => {
    render(<TypingPanel fieldTop={fieldTop} resultTop={top} resultHeight={height} />);
    await type("a");
    expect(screen.getByTestId("panel").scrollTop).toBe(scroll);
    expect(document.activeElement).toBe(screen.getByRole("textbox", { name: "Pattern" }));
  });

  test("added inside a box that scrolls on its own, it is seen through that box, which is in view already", async () => {
    vi.spyOn(HTMLElement.prototype, "scrollHeight", "get").mockImplementation(function (this: HTMLElement) {
      return Number(this.getAttribute("data-scroll-height") ?? 0);
    });
    render(<FilterPanel />);
    await type("a");
    expect(screen.getByTestId("panel").scrollTop).toBe(0);
  });

  test("is brought into view once per visit of the field, not with every keystroke", async () => {
    render(<TypingPanel fieldTop={250} resultTop={400} resultHeight={100} />);
    const panel = screen.getByTestId("panel");
    await type("a");
    expect(panel.scrollTop).toBe(200);
    // The user scrolls back up and types on.
    panel.scrollTop = 0;
    await type("ab");
    expect(panel.scrollTop).toBe(0);
    // Back in the field after another control: the next answer is brought in again.
    await act(async () => screen.getByRole("button", { name: "Other" }).focus());
    await type("abc");
    expect(panel.scrollTop).toBe(200);
  });
});
