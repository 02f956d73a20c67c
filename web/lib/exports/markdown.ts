import type { TestSuite } from "@/lib/generation/types";

// User text is shown as typed: markup characters become entities, and a line
// break becomes <br> so that it can neither end a heading nor start a new block.
const text = (value: string) =>
  value.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/\r\n|\r|\n/g, "<br>");

// Inside a table row a pipe would start a new cell as well.
const tableCell = (value: string) => text(value).replace(/\|/g, "\\|");

const orDash = (value: string) => (value.trim() === "" ? "—" : text(value));

export function suiteMarkdown(suite: TestSuite): string {
  const lines = [
    `# ${text(suite.featureName)}`,
    "",
    // Two trailing blanks make a Markdown line break.
    `**Module:** ${text(suite.module)}  `,
    `**Generated:** ${text(new Date(suite.createdAt).toLocaleString())}  `,
    `**Provider:** ${text(suite.provider)}  `,
    `**Test Cases:** ${suite.testCases.length}`,
    "",
  ];
  for (const testCase of suite.testCases) {
    const fields: [string, string][] = [
      ["Feature", testCase.feature],
      ["Module", testCase.module],
      ["Requirement Reference", testCase.requirementReference],
      ["Category", testCase.category],
      ["Priority", testCase.priority],
      ["Severity", testCase.severity],
      ["Automation Candidate", testCase.automationCandidate ? "Yes" : "No"],
    ];
    lines.push(
      `## ${text(testCase.id)}: ${text(testCase.title)}`,
      "",
      `**Objective:** ${text(testCase.objective)}`,
      "",
      "| Field | Value |",
      "| --- | --- |",
      ...fields.map(([field, value]) => `| ${field} | ${tableCell(value)} |`),
      "",
      `**Preconditions:** ${orDash(testCase.preconditions)}`,
      "",
      `**Test Data:** ${orDash(testCase.testData)}`,
      "",
      "**Steps:**",
      "",
      ...testCase.steps.map((step, index) => `${index + 1}. ${text(step)}`),
      "",
      `**Expected Results:** ${text(testCase.expectedResults)}`,
      "",
    );
    if (testCase.notes.trim() !== "") lines.push(`**Notes:** ${text(testCase.notes)}`, "");
    lines.push("---", "");
  }
  return lines.join("\n");
}
