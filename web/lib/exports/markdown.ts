import type { TestSuite } from "@/lib/generation/types";

// Inside a table row a pipe would start a new cell and a line break would end the row.
const tableCell = (value: string) => value.replace(/\|/g, "\\|").replace(/\r\n|\r|\n/g, "<br>");

const orDash = (text: string) => (text.trim() === "" ? "—" : text);

export function suiteMarkdown(suite: TestSuite): string {
  const lines = [
    `# ${suite.featureName}`,
    "",
    // Two trailing blanks make a Markdown line break.
    `**Module:** ${suite.module}  `,
    `**Generated:** ${new Date(suite.createdAt).toLocaleString()}  `,
    `**Provider:** ${suite.provider}  `,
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
      `## ${testCase.id}: ${testCase.title}`,
      "",
      `**Objective:** ${testCase.objective}`,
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
      ...testCase.steps.map((step, index) => `${index + 1}. ${step}`),
      "",
      `**Expected Results:** ${testCase.expectedResults}`,
      "",
    );
    if (testCase.notes.trim() !== "") lines.push(`**Notes:** ${testCase.notes}`, "");
    lines.push("---", "");
  }
  return lines.join("\n");
}
