// @vitest-environment jsdom
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, test } from "vitest";
import { linkTarget, sanitizeNotesHtml } from "./notes-html";

const HOSTILE = readFileSync(join(__dirname, "fixtures", "hostile-notes.html"), "utf8");

describe("sanitizeNotesHtml", () => {
  test("hostile notes keep their text and formatting and lose every script, handler and unsafe link", () => {
    const clean = sanitizeNotesHtml(HOSTILE);
    expect(clean).not.toMatch(/<script|<style|<iframe|<img|<svg|<math|<form|<button|<details/i);
    expect(clean).not.toMatch(/\son\w+=|javascript:|data:|style=|class=|target=/i);
    // What the toolbar makes survives as it was.
    expect(clean).toContain("<p>Steps <b>bold</b> <i>italic</i> <u>under</u></p>");
    expect(clean).toContain("<h1>Expected</h1>");
    expect(clean).toContain("<h2>Actual</h2>");
    expect(clean).toContain('<li><a href="https://example.com/bug?id=1">tracker</a></li>');
    expect(clean).toContain('<a href="mailto:qa@example.com">mail</a>');
    expect(clean).toContain("<pre><code>npm test</code></pre>");
    // Unsafe links become plain text; unknown elements are unwrapped.
    expect(clean).toContain("<li>click me</li>");
    expect(clean).toContain("<li>spaced</li>");
    expect(clean).toContain("data link");
    expect(clean).toContain("Send");
    expect(clean).toContain("More");
    expect(clean).toContain("hidden text");
    expect(clean).toContain("<div>line one</div><div>line two</div>");
    expect(clean).toContain("kept text");
    expect(clean).not.toContain("display: none");
  });

  test("putting the cleaned notes into a page runs nothing", async () => {
    const host = document.createElement("div");
    document.body.append(host);
    host.innerHTML = sanitizeNotesHtml(HOSTILE);
    for (const element of host.querySelectorAll(":not(a)")) {
      for (const type of ["click", "mouseover", "toggle"]) element.dispatchEvent(new Event(type, { bubbles: true }));
    }
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect((window as { __ran?: string }).__ran).toBeUndefined();
    host.remove();
  });

  test.each([
    ["empty notes", "", ""],
    ["plain text", "just text", "just text"],
    ["line breaks", "a<br>b", "a<br>b"],
    ["a link with a relative target becomes text", '<a href="/settings">x</a>', "x"],
    ["a link without a target becomes text", "<a>x</a>", "x"],
  ])("%s", (_, html, expected) => {
    expect(sanitizeNotesHtml(html)).toBe(expected);
  });
});

describe("linkTarget", () => {
  test.each([
    ["an https address", "https://example.com/a?b=1", "https://example.com/a?b=1"],
    ["spaces around", "  http://example.com  ", "http://example.com/"],
    ["no scheme is taken as https", "example.com/bug/42", "https://example.com/bug/42"],
    ["a host and port without a scheme", "localhost:3000", "https://localhost:3000/"],
    ["mail", "mailto:qa@example.com", "mailto:qa@example.com"],
    ["cancelled", null, null],
    ["empty", "   ", null],
    ["script", "javascript:alert(1)", null],
    ["script in capitals with a tab", "JAVA\tSCRIPT:alert(1)", null],
    ["data", "data:text/html,<script>x</script>", null],
    ["a file", "file:///etc/passwd", null],
    ["an empty mailto", "mailto:", null],
    ["no host", "https://", null],
  ])("%s", (_, answer, expected) => {
    expect(linkTarget(answer)).toBe(expected);
  });
});
