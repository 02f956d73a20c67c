// @vitest-environment happy-dom
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { describe, expect, test } from "vitest";
import { errorMessage } from "@/lib/error-message";
import { collectRegexMatches } from "@/lib/tools/regex-matches";
import type { RegexRunner } from "@/lib/tools/regex-runner";
import { HEAD_CHARS } from "@/lib/tools/held-text";
import { previewText } from "@/lib/tools/text-preview";
import { JsonDiff } from "./json-diff";
import { JsonFormatter } from "./json-formatter";
import { JwtDecoder } from "./jwt-decoder";
import { RegexTester } from "./regex-tester";

const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;
const box = (label: string) => screen.getByLabelText(label) as HTMLTextAreaElement;
const heldNotes = () => [...document.querySelectorAll("[data-slot=held-note]")].map((note) => note.firstChild?.textContent);

// A paste through the clipboard, at the box's selection.
const paste = (label: string, text: string) => fireEvent.paste(box(label), { clipboardData: { getData: () => text } });

const rows = (count: number, last = "end") => JSON.stringify(Array.from({ length: count }, (_, id) => ({ id, name: id === count - 1 ? last : `user ${id}` })));
const BIG_JSON = rows(12_000); // about 370 KB

const inlineRunner = (): RegexRunner => ({
  run: (pattern, flags, text, onResult) => onResult(collectRegexMatches(pattern, flags, text, 500, errorMessage)),
  dispose: () => {},
});

describe("a long paste is held out of the box", () => {
  test("JSON Formatter works on the whole; Drop the rest and Clear let it go", async () => {
    render(<JsonFormatter />);
    paste("JSON input", BIG_JSON);
    expect(box("JSON input").value.length).toBeLessThanOrEqual(HEAD_CHARS);
    expect(BIG_JSON.startsWith(box("JSON input").value)).toBe(true);
    expect(heldNotes()).toEqual([expect.stringMatching(/^Showing the start of a long paste for editing; 3\d\d\.\d KB more are kept after it as pasted\.$/)]);

    fireEvent.click(button("Minify"));
    // The whole is worked off the page's thread: the answer comes later.
    expect(((await screen.findByLabelText("Formatted output")) as HTMLTextAreaElement).value).toBe(previewText(BIG_JSON).text);

    fireEvent.click(button("Drop the rest"));
    expect(heldNotes()).toEqual([]);
    fireEvent.click(button("Minify"));
    expect(screen.getByRole("alert").textContent).toMatch(/JSON/);

    paste("JSON input", BIG_JSON);
    fireEvent.click(button("Clear"));
    expect(box("JSON input").value).toBe("");
    expect(heldNotes()).toEqual([]);
    expect(button("Format").disabled).toBe(true);
  });

  test("JWT Decoder decodes the whole token", async () => {
    render(<JwtDecoder />);
    const b64url = (value: unknown) => Buffer.from(JSON.stringify(value)).toString("base64url");
    const token = `${b64url({ alg: "HS256", typ: "JWT" })}.${b64url({ sub: "42", items: JSON.parse(BIG_JSON) })}.c2ln`;
    paste("JWT token", token);
    expect(box("JWT token").value.length).toBeLessThanOrEqual(HEAD_CHARS);
    expect(heldNotes()).toHaveLength(1);
    fireEvent.click(button("Decode"));
    // Only the whole token has its signature part.
    expect(await screen.findByText("JWT format valid")).toBeTruthy();
    fireEvent.click(button("Clear"));
    expect(heldNotes()).toEqual([]);
    expect(button("Decode").disabled).toBe(true);
  });

  test("Regex Tester matches the held part too", async () => {
    render(<RegexTester createRunner={inlineRunner} />);
    fireEvent.change(screen.getByLabelText("Pattern"), { target: { value: "\\d{4}-\\d{2}-\\d{2}" } });
    paste("Test string", "word ".repeat(60_000) + "2026-07-07");
    expect(box("Test string").value.length).toBeLessThanOrEqual(HEAD_CHARS);
    await waitFor(() => expect(screen.getByText("1 match")).toBeTruthy());
  });

  test("JSON Diff compares the whole documents, each box holding its own paste, off the page's thread", async () => {
    render(<JsonDiff />);
    paste("Before", BIG_JSON);
    paste("After", rows(12_000, "changed"));
    expect(heldNotes()).toHaveLength(2);
    fireEvent.click(button("Compare"));
    expect((await screen.findAllByRole("listitem")).map((row) => row.textContent)).toEqual(['Changed[11999].name"end""changed"']);
  });

  // Each tool's box, emptied or undone the way a user would.
  const tools = [
    ["JSON Formatter", () => <JsonFormatter />, "JSON input"],
    ["JWT Decoder", () => <JwtDecoder />, "JWT token"],
    ["Regex Tester", () => <RegexTester createRunner={inlineRunner} />, "Test string"],
    ["JSON Diff", () => <JsonDiff />, "Before"],
  ] as const;

  test.each(tools)("%s: a box emptied by hand lets the held part go", (_, tool, label) => {
    render(tool());
    paste(label, BIG_JSON);
    const held = heldNotes();
    fireEvent.change(box(label), { target: { value: "" } });
    expect(heldNotes()).toEqual([]);
    // A paste after it starts afresh, not before the old held part.
    paste(label, BIG_JSON);
    expect(heldNotes()).toEqual(held);
  });

  test.each(tools)("%s: Undo right after a held paste brings back what the box held", (_, tool, label) => {
    render(tool());
    paste(label, BIG_JSON);
    const held = heldNotes();
    const first = box(label).value;
    // A second long paste over the whole box, then Undo.
    box(label).setSelectionRange(0, first.length);
    paste(label, rows(12_000, "other"));
    fireEvent.keyDown(box(label), { key: "z", ctrlKey: true });
    expect(box(label).value).toBe(first);
    expect(heldNotes()).toEqual(held);
    // Only once: a second Undo is the box's own.
    fireEvent.keyDown(box(label), { key: "z", ctrlKey: true });
    expect(box(label).value).toBe(first);
  });
});
