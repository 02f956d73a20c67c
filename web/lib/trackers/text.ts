// Text helpers shared by the tracker clients: story bodies into form fields,
// tracker rich text into plain text, string literals of the query languages,
// and the bug bodies each tracker is sent.
import { IntegrationApiError } from "./errors";
import type { NewBugReport, StorySections } from "./types";

type SectionField = Exclude<keyof StorySections, "description">;

const HEADINGS: Record<string, SectionField> = {
  "acceptance criteria": "acceptanceCriteria",
  "business rules": "businessRules",
  "additional context": "additionalContext",
  "api documentation": "apiDocumentation",
  "ui notes": "uiNotes",
};

function headingOf(line: string): SectionField | undefined {
  const words = line.replace(/^[-\s]+/, "").trim().toLowerCase();
  return Object.hasOwn(HEADINGS, words) ? HEADINGS[words] : undefined;
}

// A "User Story:" label in front of the story text. A label standing alone
// (nothing after it) is dropped as well.
const STORY_LABEL = /^-?\s*user\s+story[:\s]*?(?:\n+|$)/i;

export function splitStoryText(text: string): StorySections {
  const story: string[] = [];
  const sections: Partial<Record<SectionField, string>> = {};
  let field: SectionField | undefined;
  let lines = story;
  const close = () => {
    if (field === undefined) return;
    const body = lines.join("\n").trim();
    if (body !== "") sections[field] = body;
  };
  for (const line of text.split("\n")) {
    const heading = headingOf(line);
    if (heading === undefined) {
      lines.push(line);
      continue;
    }
    close();
    field = heading;
    lines = [];
  }
  close();
  const description = story.join("\n").trim().replace(STORY_LABEL, "").trim();
  return { description, ...sections };
}

interface AdfNode {
  type?: unknown;
  text?: unknown;
  content?: unknown;
}

function childrenOf(node: AdfNode): AdfNode[] {
  return Array.isArray(node.content) ? (node.content.filter((child) => typeof child === "object" && child !== null) as AdfNode[]) : [];
}

function textOf(node: AdfNode): string {
  if (node.type === "text") return typeof node.text === "string" ? node.text : "";
  return childrenOf(node).map(textOf).join("");
}

function adfLines(nodes: AdfNode[], prefix: string): string[] {
  const lines: string[] = [];
  for (const node of nodes) {
    if (node.type === "paragraph" || node.type === "heading") {
      const text = textOf(node);
      if (text.trim() !== "") lines.push(prefix + text);
    } else if (node.type === "bulletList" || node.type === "orderedList") {
      lines.push(...adfLines(childrenOf(node), "- "));
    } else {
      lines.push(...adfLines(childrenOf(node), prefix));
    }
  }
  return lines;
}

// A Jira description: an Atlassian Document Format document, or a plain text.
export function adfToText(content: unknown): string {
  if (typeof content === "string") return content;
  if (typeof content !== "object" || content === null) return "";
  return adfLines(childrenOf(content as AdfNode), "").join("\n").trim();
}

const HTML_ENTITIES: Record<string, string> = { nbsp: " ", amp: "&", lt: "<", gt: ">", quot: '"', "#39": "'" };

// Azure DevOps rich-text fields. Every reference is decoded once, in one pass,
// so an escaped reference ("&amp;lt;") stays a reference ("&lt;").
export function htmlToText(html: string | null | undefined): string {
  if (html === null || html === undefined) return "";
  return html
    .replace(/<\/(?:p|div|li|br)\s*>/gi, "\n")
    .replace(/<br\s*\/?\s*>/gi, "\n")
    .replace(/<[^>]*>/g, "")
    .replace(/&(nbsp|amp|lt|gt|quot|#39);/g, (_, name: string) => HTML_ENTITIES[name])
    .replace(/\n{3,}/g, "\n\n")
    .trim();
}

export function escapeHtml(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;").replace(/'/g, "&#39;");
}

export function jqlString(value: string): string {
  return `"${value.replace(/[\\"]/g, "\\$&")}"`;
}

export function wiqlString(value: string): string {
  return `'${value.replace(/'/g, "''")}'`;
}

// A letter, letters or digits, a dash, digits: "PROJ-12", "kan-1".
export function isJiraIssueKey(text: string): boolean {
  return /^[A-Za-z][A-Za-z0-9]*-[0-9]+$/.test(text);
}

// The module an Azure DevOps work item belongs to: its area below the team
// project, or the team project itself.
export function azureAreaLabel(areaPath: string | undefined, teamProject: string): string {
  if (areaPath && areaPath !== teamProject) {
    const lead = `${teamProject}\\`;
    const rest = teamProject !== "" && areaPath.startsWith(lead) ? areaPath.slice(lead.length) : areaPath;
    const label = rest.split("\\").join(" / ");
    if (label !== "") return label;
  }
  return teamProject;
}

function stepLines(steps: readonly string[]): string[] {
  return steps.map((step, index) => `${index + 1}. ${step}`);
}

// Jira's text node and Trello's card description.
export function plainBugBody(bug: NewBugReport): string {
  return [
    bug.description,
    "",
    "Steps to Reproduce:",
    ...stepLines(bug.stepsToReproduce),
    "",
    `Expected Result: ${bug.expectedResult}`,
    `Actual Result: ${bug.actualResult}`,
    `Priority: ${bug.priority}`,
  ].join("\n");
}

// GitHub's issue body; the priority travels as a label instead.
export function markdownBugBody(bug: NewBugReport): string {
  return [
    bug.description,
    "",
    "**Steps to Reproduce:**",
    ...stepLines(bug.stepsToReproduce),
    "",
    `**Expected Result:** ${bug.expectedResult}`,
    `**Actual Result:** ${bug.actualResult}`,
  ].join("\n");
}

// Azure DevOps' description field; every user text is escaped.
export function htmlBugBody(bug: NewBugReport): string {
  const steps = bug.stepsToReproduce.map((step) => `<li>${escapeHtml(step)}</li>`).join("");
  return (
    `<p>${escapeHtml(bug.description)}</p>` +
    "<p><strong>Steps to Reproduce:</strong></p>" +
    `<ol>${steps}</ol>` +
    `<p><strong>Expected Result:</strong> ${escapeHtml(bug.expectedResult)}</p>` +
    `<p><strong>Actual Result:</strong> ${escapeHtml(bug.actualResult)}</p>`
  );
}

export function azurePriority(priority: string): number {
  if (priority === "High") return 1;
  if (priority === "Low") return 3;
  return 2;
}

export function githubLabels(priority: string): string[] {
  const known: Record<string, string> = { High: "priority: high", Medium: "priority: medium", Low: "priority: low" };
  return Object.hasOwn(known, priority) ? ["bug", known[priority]] : ["bug"];
}

// Basic credentials from the UTF-8 bytes of "user:secret", so names and
// tokens outside Latin-1 encode instead of throwing.
export function basicAuthorization(user: string, secret: string): string {
  const bytes = new TextEncoder().encode(`${user}:${secret}`);
  let binary = "";
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return `Basic ${btoa(binary)}`;
}

// A path segment built from what the user typed or a tracker answered. "."
// and ".." would be resolved away by the URL parser (even percent-encoded), so
// they are refused rather than sent somewhere else on the tracker's host.
export function segment(value: string | number): string {
  const text = String(value);
  if (text === "." || text === "..") throw new IntegrationApiError(`"${text}" can't be used in a request address.`, 400);
  return encodeURIComponent(text);
}
