export const SEVERITIES = ["Critical", "High", "Medium", "Low"] as const;
export const PRIORITIES = ["P1", "P2", "P3", "P4"] as const;

export type BugSeverity = (typeof SEVERITIES)[number];
export type BugPriority = (typeof PRIORITIES)[number];

export interface BugReportFields {
  title: string;
  severity: BugSeverity;
  priority: BugPriority;
  environment: string;
  steps: string;
  expected: string;
  actual: string;
}

export const EMPTY_BUG_REPORT: BugReportFields = {
  title: "",
  severity: "Medium",
  priority: "P3",
  environment: "",
  steps: "",
  expected: "",
  actual: "",
};

const orDash = (text: string) => (text.trim() === "" ? "—" : text.trim());

export function buildBugReport(fields: BugReportFields): string {
  const steps = fields.steps.trim();
  const stepLines = steps === "" ? ["1. "] : steps.split(/\r\n|\r|\n/).map((line, index) => `${index + 1}. ${line.trim()}`);
  return [
    `# ${fields.title.trim() === "" ? "Untitled bug" : fields.title.trim()}`,
    "",
    `**Severity:** ${fields.severity}`,
    `**Priority:** ${fields.priority}`,
    `**Environment:** ${orDash(fields.environment)}`,
    "",
    "## Steps to Reproduce",
    ...stepLines,
    "",
    "## Expected Result",
    orDash(fields.expected),
    "",
    "## Actual Result",
    orDash(fields.actual),
  ].join("\n");
}

// Severity and priority always hold a value, so they do not count.
export function hasBugReportText(fields: BugReportFields): boolean {
  return [fields.title, fields.environment, fields.steps, fields.expected, fields.actual].some((text) => text !== "");
}
