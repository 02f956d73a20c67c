// @vitest-environment happy-dom
import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, test, vi } from "vitest";
import { errorMessage } from "@/lib/error-message";
import { collectRegexMatches } from "@/lib/tools/regex-matches";
import type { RegexRunner } from "@/lib/tools/regex-runner";
import { BugReportTemplate } from "./bug-report-template";
import { JsonDiff } from "./json-diff";
import { JsonFormatter } from "./json-formatter";
import { RegexTester } from "./regex-tester";
import { TimestampConverter } from "./timestamp-converter";
import { UuidGenerator } from "./uuid-generator";

const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;
const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });

// Answers at once, on the page's thread.
const inlineRunner = (): RegexRunner => ({
  run: (pattern, flags, text, onResult) => onResult(collectRegexMatches(pattern, flags, text, 500, errorMessage)),
  dispose: () => {},
});

describe("JSON Formatter", () => {
  test("formats, and a parse error empties the output and marks the input", () => {
    render(<JsonFormatter />);
    expect(button("Format").disabled).toBe(true);
    type("JSON input", '{"a":1}');
    fireEvent.click(button("Minify"));
    expect((screen.getByLabelText("Formatted output") as HTMLTextAreaElement).value).toBe('{"a":1}');
    expect(button("Download").disabled).toBe(false);
    type("JSON input", "{");
    fireEvent.click(button("Format"));
    expect(screen.queryByLabelText("Formatted output")).toBeNull();
    expect(screen.getByRole("alert").textContent).not.toBe("");
    expect(screen.getByLabelText("JSON input").getAttribute("aria-invalid")).toBe("true");
    expect(button("Download").disabled).toBe(true);
  });
});

describe("JSON Diff", () => {
  test("lists differences with their kinds, and says when there are none", () => {
    render(<JsonDiff />);
    type("Before", '{"a":1,"b":{"c":2}}');
    type("After", '{"a":1,"b":{"c":3},"d":true}');
    fireEvent.click(button("Compare"));
    const rows = screen.getAllByRole("listitem").map((row) => row.textContent);
    expect(rows).toEqual(["Changedb.c23", "Addeddtrue"]);
    type("After", '{"b":{"c":2},"a":1}');
    fireEvent.click(button("Compare"));
    expect(screen.getByText("No differences. The documents are structurally identical.")).toBeTruthy();
    type("After", "[");
    fireEvent.click(button("Compare"));
    expect(screen.queryByRole("listitem")).toBeNull();
    expect(screen.getByRole("alert").textContent).toMatch(/^Invalid JSON: /);
  });

  test("a long list of differences shows its first 500 and says how many there are", () => {
    render(<JsonDiff />);
    type("Before", JSON.stringify(Array.from({ length: 501 }, () => 0)));
    type("After", JSON.stringify(Array.from({ length: 501 }, () => 1)));
    fireEvent.click(button("Compare"));
    expect(screen.getAllByRole("listitem")).toHaveLength(500);
    expect(screen.getByText("Showing the first 500 of 501 differences.")).toBeTruthy();
  });
});

describe("Regex Tester", () => {
  test("counts, highlights and lists groups, empty ones as (empty)", () => {
    render(<RegexTester createRunner={inlineRunner} />);
    type("Pattern", "(\\d{4})-(x)?");
    type("Test string", "<b>2026-</b> 2027-x");
    expect(screen.getByText("2 matches")).toBeTruthy();
    expect(screen.getByText("$1: 2026")).toBeTruthy();
    expect(screen.getByText("$2: (empty)")).toBeTruthy();
    expect(screen.getByText("$2: x")).toBeTruthy();
    // The sample text stays text.
    const highlight = document.querySelector("[data-slot=regex-highlight]")!;
    expect(highlight.querySelector("b")).toBeNull();
    expect(highlight.textContent).toBe("<b>2026-</b> 2027-x");
    expect([...highlight.querySelectorAll("mark")].map((mark) => mark.textContent)).toEqual(["2026-", "2027-x"]);
  });

  test("500 matches say so; a bad pattern shows the engine's error", () => {
    render(<RegexTester createRunner={inlineRunner} />);
    type("Pattern", "a");
    type("Test string", "a".repeat(501));
    expect(screen.getByText("500 matches")).toBeTruthy();
    expect(screen.getByText("Showing the first 500 only.")).toBeTruthy();
    type("Pattern", "(");
    expect(screen.getByRole("alert").textContent).toMatch(/Invalid/);
    fireEvent.click(button("Clear"));
    expect((screen.getByLabelText("Flags") as HTMLInputElement).value).toBe("g");
    expect(screen.queryByRole("alert")).toBeNull();
  });
});

describe("Timestamp Converter", () => {
  test("the live clock, a parsed epoch and the parse error", () => {
    vi.useFakeTimers({ now: new Date("2026-07-07T09:15:00Z") });
    try {
      render(<TimestampConverter />);
      expect(screen.getByText("epoch 1783415700")).toBeTruthy();
      type("Timestamp or date", "1783415700");
      expect(screen.getByTitle("1783415700000")).toBeTruthy();
      expect(screen.getByTitle("2026-07-07T09:15:00.000Z")).toBeTruthy();
      expect(screen.getByTitle("in 0m")).toBeTruthy();
      // Three minutes on, the epoch of that moment is now, not three minutes ahead.
      vi.setSystemTime(new Date("2026-07-07T09:18:00Z"));
      type("Timestamp or date", "1783415880");
      expect(screen.getByTitle("in 0m")).toBeTruthy();
      type("Timestamp or date", "abc");
      expect(screen.getByText("Couldn't parse that as an epoch or date.")).toBeTruthy();
      expect(screen.getByLabelText("Timestamp or date").getAttribute("aria-invalid")).toBe("true");
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("UUID Generator", () => {
  test.each([
    { count: "0", made: 1 },
    { count: "1000", made: 100 },
    { count: "3", made: 3 },
  ])("a count of $count makes $made", ({ count, made }) => {
    render(<UuidGenerator />);
    expect(button("Download").disabled).toBe(true);
    type("Count", count);
    fireEvent.click(button("Generate"));
    expect(document.querySelectorAll("[data-slot=uuid-list] li")).toHaveLength(made);
  });
});

describe("Bug Report Template", () => {
  test("the preview follows the fields as text, and Download waits for some text", () => {
    render(<BugReportTemplate />);
    expect(button("Download").disabled).toBe(true);
    expect(button("Clear").disabled).toBe(true);
    type("Actual result", " ");
    expect(button("Download").disabled).toBe(false);
    type("Title", "<img src=x onerror=alert(1)>");
    const preview = document.querySelector("[data-slot=bug-report-preview]")!;
    expect(preview.querySelector("img")).toBeNull();
    expect(preview.textContent?.split("\n")[0]).toBe("# <img src=x onerror=alert(1)>");
    fireEvent.change(screen.getByLabelText("Severity"), { target: { value: "Critical" } });
    fireEvent.click(button("Clear"));
    expect(preview.textContent?.split("\n").slice(0, 4)).toEqual(["# Untitled bug", "", "**Severity:** Medium", "**Priority:** P3"]);
  });
});
