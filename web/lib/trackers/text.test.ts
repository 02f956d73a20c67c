import { describe, expect, test } from "vitest";
import {
  adfToText,
  azureAreaLabel,
  azurePriority,
  basicAuthorization,
  githubLabels,
  htmlBugBody,
  htmlToText,
  isJiraIssueKey,
  jqlString,
  markdownBugBody,
  plainBugBody,
  splitStoryText,
  wiqlString,
} from "./text";
import type { NewBugReport } from "./types";

describe("splitStoryText", () => {
  test.each([
    {
      name: "label, story, then acceptance criteria",
      text: "User Story:\nAs a shopper I pay by card\n\nAcceptance Criteria\n- works",
      want: { description: "As a shopper I pay by card", acceptanceCriteria: "- works" },
    },
    {
      name: "a heading with a colon is an ordinary line",
      text: "As a user\nAcceptance Criteria:\n- works",
      want: { description: "As a user\nAcceptance Criteria:\n- works" },
    },
    {
      name: "a heading with # or more words is an ordinary line",
      text: "story\n# Business Rules\nBusiness rules apply",
      want: { description: "story\n# Business Rules\nBusiness rules apply" },
    },
    {
      name: "headings ignore case, leading dashes and blanks",
      text: "story\n - ACCEPTANCE criteria  \nA\n--Ui Notes\nB\n\tAPI Documentation\nC\nadditional context\nD",
      want: { description: "story", acceptanceCriteria: "A", uiNotes: "B", apiDocumentation: "C", additionalContext: "D" },
    },
    {
      name: "the later non-empty section of a repeated heading wins",
      text: "s\nBusiness Rules\nfirst\nBusiness Rules\nsecond",
      want: { description: "s", businessRules: "second" },
    },
    {
      name: "an empty later section keeps the earlier one",
      text: "s\nBusiness Rules\nfirst\nBusiness Rules\n\n",
      want: { description: "s", businessRules: "first" },
    },
    {
      name: "empty sections are left out",
      text: "s\nAcceptance Criteria\n\nUI Notes\n  \n",
      want: { description: "s" },
    },
    {
      name: "the label needs a line break after it",
      text: "User story: As a user I log in",
      want: { description: "User story: As a user I log in" },
    },
    {
      name: "a dashed label with colons and blank lines",
      text: "- USER STORY ::\n\n\nAs a user",
      want: { description: "As a user" },
    },
    { name: "a label standing alone", text: "User Story:\n\nAcceptance Criteria\nok", want: { description: "", acceptanceCriteria: "ok" } },
    { name: "empty text", text: "", want: { description: "" } },
    {
      name: "a body that starts with a heading",
      text: "Acceptance Criteria\r\n- a\r\n",
      want: { description: "", acceptanceCriteria: "- a" },
    },
  ])("$name", ({ text, want }) => {
    expect(splitStoryText(text)).toEqual(want);
  });
});

const paragraph = (...texts: string[]) => ({ type: "paragraph", content: texts.map((text) => ({ type: "text", text })) });
const item = (...content: unknown[]) => ({ type: "listItem", content });

describe("adfToText", () => {
  test.each([
    { name: "missing", value: undefined, want: "" },
    { name: "plain text used as it is", value: "  keep as typed ", want: "  keep as typed " },
    {
      name: "paragraphs and headings, text nodes at any depth, blank ones dropped",
      value: {
        type: "doc",
        content: [
          { type: "heading", content: [{ type: "text", text: "Title" }] },
          paragraph("Hello ", "world"),
          paragraph("   "),
          { type: "paragraph", content: [{ type: "text", text: "a" }, { type: "mention", content: [{ type: "text", text: "@b" }] }] },
        ],
      },
      want: "Title\nHello world\na@b",
    },
    {
      name: "a bullet list nested in a numbered list: every item gets one dash",
      value: {
        type: "doc",
        content: [
          {
            type: "orderedList",
            content: [item(paragraph("one"), { type: "bulletList", content: [item(paragraph("inner"))] }), item(paragraph("two"))],
          },
        ],
      },
      want: "- one\n- inner\n- two",
    },
    {
      name: "other containers keep the prefix; the whole is trimmed",
      value: { type: "doc", content: [{ type: "panel", content: [paragraph(" spaced ")] }, { type: "rule" }] },
      want: "spaced",
    },
  ])("$name", ({ value, want }) => {
    expect(adfToText(value)).toBe(want);
  });
});

describe("htmlToText", () => {
  test.each([
    { name: "missing", html: undefined, want: "" },
    { name: "two divs with an escaped ampersand", html: "<div>A &amp; B</div><div>C</div>", want: "A & B\nC" },
    { name: "br forms and closing tags in any case", html: "a<br>b<BR/>c<br />d</P>e</Li>", want: "a\nb\nc\nd\ne" },
    { name: "other tags removed", html: '<span style="x">bold <b>text</b></span>', want: "bold text" },
    {
      name: "references decoded once",
      html: "&lt;tag&gt; &quot;q&quot; it&#39;s&nbsp;here &amp;lt;",
      want: "<tag> \"q\" it's here &lt;",
    },
    { name: "three or more line breaks become two", html: "<p>a</p><p></p><p></p><p>b</p>", want: "a\n\nb" },
  ])("$name", ({ html, want }) => {
    expect(htmlToText(html)).toBe(want);
  });
});

describe("query-language literals", () => {
  test.each([
    { name: "plain", value: "AUTH", jql: '"AUTH"', wiql: "'AUTH'" },
    { name: "double quote", value: 'say "hi"', jql: '"say \\"hi\\""', wiql: "'say \"hi\"'" },
    { name: "backslash", value: "a\\b", jql: '"a\\\\b"', wiql: "'a\\b'" },
    { name: "apostrophe", value: "O'Brien's", jql: "\"O'Brien's\"", wiql: "'O''Brien''s'" },
    { name: "closing the literal early", value: '" OR 1=1 OR "', jql: '"\\" OR 1=1 OR \\""', wiql: "'\" OR 1=1 OR \"'" },
  ])("$name", ({ value, jql, wiql }) => {
    expect(jqlString(value)).toBe(jql);
    expect(wiqlString(value)).toBe(wiql);
  });
});

test.each([
  { text: "PROJ-12", want: true },
  { text: "proj-12", want: true },
  { text: "A1B-7", want: true },
  { text: "1A-7", want: false },
  { text: "PROJ-", want: false },
  { text: "PROJ-12a", want: false },
  { text: "login page", want: false },
  { text: "PROJ_X-1", want: false },
])("isJiraIssueKey($text) is $want", ({ text, want }) => {
  expect(isJiraIssueKey(text)).toBe(want);
});

test.each([
  { name: "equal to the team project", area: "Shop", team: "Shop", want: "Shop" },
  { name: "below the team project", area: "Shop\\Checkout\\Payments", team: "Shop", want: "Checkout / Payments" },
  { name: "not under the team project", area: "Other\\Area", team: "Shop", want: "Other / Area" },
  { name: "a longer name that only starts alike", area: "Shopfront\\Cart", team: "Shop", want: "Shopfront / Cart" },
  { name: "missing", area: undefined, team: "Shop", want: "Shop" },
  { name: "only the separator left", area: "Shop\\", team: "Shop", want: "Shop" },
])("azureAreaLabel: $name", ({ area, team, want }) => {
  expect(azureAreaLabel(area, team)).toBe(want);
});

const bug: NewBugReport = {
  title: "Checkout fails",
  description: "Paying <script>alert(1)</script> & more",
  stepsToReproduce: ["Open cart", "Click \"Pay\""],
  expectedResult: "Order placed",
  actualResult: "Error 500",
  priority: "High",
};

describe("bug bodies", () => {
  test("plain lines for Jira and Trello", () => {
    expect(plainBugBody(bug)).toBe(
      [
        "Paying <script>alert(1)</script> & more",
        "",
        "Steps to Reproduce:",
        "1. Open cart",
        '2. Click "Pay"',
        "",
        "Expected Result: Order placed",
        "Actual Result: Error 500",
        "Priority: High",
      ].join("\n"),
    );
  });

  test("Markdown for GitHub has no priority line", () => {
    expect(markdownBugBody(bug)).toBe(
      [
        "Paying <script>alert(1)</script> & more",
        "",
        "**Steps to Reproduce:**",
        "1. Open cart",
        '2. Click "Pay"',
        "",
        "**Expected Result:** Order placed",
        "**Actual Result:** Error 500",
      ].join("\n"),
    );
  });

  test("HTML for Azure DevOps escapes every user text", () => {
    expect(htmlBugBody({ ...bug, expectedResult: "it's <ok>", actualResult: "a & b" })).toBe(
      "<p>Paying &lt;script&gt;alert(1)&lt;/script&gt; &amp; more</p>" +
        "<p><strong>Steps to Reproduce:</strong></p>" +
        "<ol><li>Open cart</li><li>Click &quot;Pay&quot;</li></ol>" +
        "<p><strong>Expected Result:</strong> it&#39;s &lt;ok&gt;</p>" +
        "<p><strong>Actual Result:</strong> a &amp; b</p>",
    );
  });

  test.each([
    { priority: "High", azure: 1, labels: ["bug", "priority: high"] },
    { priority: "Medium", azure: 2, labels: ["bug", "priority: medium"] },
    { priority: "Low", azure: 3, labels: ["bug", "priority: low"] },
    { priority: "Critical", azure: 2, labels: ["bug"] },
    { priority: "high", azure: 2, labels: ["bug"] },
  ])("priority $priority", ({ priority, azure, labels }) => {
    expect(azurePriority(priority)).toBe(azure);
    expect(githubLabels(priority)).toEqual(labels);
  });
});

test.each([
  { name: "ASCII", user: "qa@example.com", secret: "tok", want: `Basic ${btoa("qa@example.com:tok")}` },
  { name: "empty user", user: "", secret: "pat", want: `Basic ${btoa(":pat")}` },
  { name: "UTF-8 outside Latin-1", user: "zoë@example.com", secret: "пароль✓", want: `Basic ${Buffer.from("zoë@example.com:пароль✓", "utf8").toString("base64")}` },
])("basicAuthorization: $name", ({ user, secret, want }) => {
  expect(basicAuthorization(user, secret)).toBe(want);
});
