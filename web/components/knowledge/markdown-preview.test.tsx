import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, test } from "vitest";
import { MarkdownPreview } from "./markdown-preview";

const render = (content: string) => renderToStaticMarkup(<MarkdownPreview content={content} onOpenEvidence={() => {}} />);

const HOSTILE = [
  "# Notes",
  "",
  "<script>window.ran = 1</script>",
  "<style>body { display: none }</style>",
  '<img src="x.png" onerror="window.ran = 2" alt="pic">',
  '<iframe src="https://example.com"></iframe>',
  '<object data="x.swf"></object><embed src="x.swf">',
  '<a href="javascript:alert(1)">raw link</a>',
  '<div onclick="window.ran = 3" style="position:fixed">block</div>',
  "",
  "[md link](javascript:alert(2)) and [data](data:text/html,<b>x</b>)",
  "",
  '<u>kept</u> <a href="kb-evidence:abc">file</a>',
].join("\n");

describe("preview sanitising", () => {
  const html = render(HOSTILE);

  test.each([
    ["script elements", /<script/i],
    ["style elements", /<style/i],
    ["frames, objects and embeds", /<(iframe|object|embed)/i],
    ["event attributes", /\son[a-z]+=/i],
    ["inline styles", /\sstyle=/i],
    ["script and data addresses", /(javascript|data):/i],
  ])("drops %s", (_what, pattern) => {
    expect(html).not.toMatch(pattern);
  });

  test("keeps Markdown's own output, underline and stored-file links", () => {
    expect(html).toContain("<h1>Notes</h1>");
    expect(html).toContain("<u>kept</u>");
    expect(html).toMatch(/<a href="kb-evidence:abc"[^>]*>file<\/a>/);
    expect(html).toContain(">raw link</a>");
  });
});

test("GitHub extensions, highlighted fences and stored images", () => {
  const html = render(
    ["| A | B |", "| --- | --- |", "| 1 | 2 |", "", "- [x] done", "", "~~old~~ https://example.com", "", "```sql", "SELECT 1;", "```", "", "![shot](kb-evidence:1234)"].join("\n"),
  );
  expect(html).toContain("<table>");
  expect(html).toMatch(/<input[^>]*type="checkbox"[^>]*checked/);
  expect(html).toContain("<del>old</del>");
  expect(html).toContain('<a href="https://example.com"');
  expect(html).toMatch(/<code class="hljs language-sql"><span class="hljs-keyword">SELECT<\/span>/);
  expect(html).toContain(">sql</button>");
  expect(html).toContain("Loading &quot;shot&quot;…");
});

test("empty content has a note instead of a preview", () => {
  expect(render("  \n ")).toContain("Nothing to preview yet.");
});
