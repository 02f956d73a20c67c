// @vitest-environment happy-dom
import { marked } from "marked";
import { beforeAll, describe, expect, test } from "vitest";
import type { TestSuite } from "@/lib/generation/types";
import { FIXTURE_SUITE } from "./fixtures/suite";
import { suiteMarkdown } from "./markdown";

// Text that a renderer would otherwise take as markup or as the end of a block.
const hostile = (label: string) => `${label} <b>bold</b> & <img src=x onerror=alert(1)>\nnext line &amp; more\r\nlast`;

const SUITE: TestSuite = {
  ...FIXTURE_SUITE,
  featureName: hostile("Feature"),
  module: hostile("Module"),
  testCases: [
    {
      ...FIXTURE_SUITE.testCases[0],
      title: hostile("Title"),
      objective: hostile("Objective"),
      module: hostile("Cell"),
      preconditions: hostile("Preconditions"),
      testData: hostile("Data"),
      steps: [hostile("Step")],
      expectedResults: hostile("Expected"),
      notes: hostile("Notes"),
    },
    FIXTURE_SUITE.testCases[1],
  ],
};

// What a reader sees: the element's text with white space squeezed as a
// browser does, and a line break only where the renderer drew one.
const BREAK = "\uE000";
function shown(element: Element): string {
  const copy = element.cloneNode(true) as Element;
  for (const br of copy.querySelectorAll("br")) br.replaceWith(BREAK);
  return (copy.textContent ?? "").replace(/\s+/g, " ").replace(new RegExp(` ?${BREAK} ?`, "g"), "\n").trim();
}

const literally = (text: string) => text.replace(/\r\n|\r/g, "\n");

let page: HTMLElement;
beforeAll(async () => {
  page = document.createElement("div");
  page.innerHTML = await marked.parse(suiteMarkdown(SUITE));
});

const paragraph = (label: string) => [...page.querySelectorAll("p")].find((p) => p.textContent?.startsWith(`${label}:`))!;

describe("the Markdown export read by a Markdown renderer", () => {
  test("every heading stays one heading and no user text becomes an element", () => {
    expect([...page.querySelectorAll("h1")].map(shown)).toEqual([literally(SUITE.featureName)]);
    expect([...page.querySelectorAll("h2")].map(shown)).toEqual(SUITE.testCases.map((testCase) => literally(`${testCase.id}: ${testCase.title}`)));
    expect(page.querySelectorAll("b, img, script").length).toBe(0);
  });

  test.each([
    { where: "the module line", find: () => paragraph("Module"), text: `Module: ${SUITE.module}` },
    { where: "the objective", find: () => paragraph("Objective"), text: `Objective: ${SUITE.testCases[0].objective}` },
    { where: "the preconditions", find: () => paragraph("Preconditions"), text: `Preconditions: ${SUITE.testCases[0].preconditions}` },
    { where: "the test data", find: () => paragraph("Test Data"), text: `Test Data: ${SUITE.testCases[0].testData}` },
    { where: "a step", find: () => page.querySelector("ol > li")!, text: SUITE.testCases[0].steps[0] },
    { where: "the expected results", find: () => paragraph("Expected Results"), text: `Expected Results: ${SUITE.testCases[0].expectedResults}` },
    { where: "the notes", find: () => paragraph("Notes"), text: `Notes: ${SUITE.testCases[0].notes}` },
    { where: "a table cell", find: () => page.querySelectorAll("table")[0].querySelectorAll("tbody tr")[1].children[1], text: SUITE.testCases[0].module },
  ])("$where shows the text as typed", ({ find, text }) => {
    // The module line ends in a Markdown line break before the next line.
    expect(shown(find()).split("\nGenerated:")[0]).toBe(literally(text));
  });
});
