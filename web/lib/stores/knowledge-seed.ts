import type { KnowledgeCategory } from "@/lib/types/knowledge";

// The categories every user starts with, in their order.
export const BUILTIN_KNOWLEDGE_CATEGORIES = [
  { id: "testing-guides", name: "Testing Guides", icon: "BookOpen", color: "blue" },
  { id: "regression-checklist", name: "Regression Checklist", icon: "ClipboardList", color: "indigo" },
  { id: "business-rules", name: "Business Rules", icon: "FileText", color: "purple" },
  { id: "api-documentation", name: "API Documentation", icon: "Globe", color: "cyan" },
  { id: "sql-queries", name: "SQL Queries", icon: "Database", color: "emerald" },
  { id: "environment-setup", name: "Environment Setup", icon: "Settings", color: "slate" },
  { id: "deployment-guides", name: "Deployment Guides", icon: "Rocket", color: "orange" },
  { id: "known-issues", name: "Known Issues", icon: "Bug", color: "red" },
  { id: "workarounds", name: "Workarounds", icon: "Wrench", color: "amber" },
  { id: "automation", name: "Automation", icon: "Bot", color: "violet" },
  { id: "playwright", name: "Playwright", icon: "TestTube", color: "green" },
  { id: "postman", name: "Postman", icon: "Send", color: "pink" },
  { id: "release-notes", name: "Release Notes", icon: "FileCheck", color: "teal" },
  { id: "meeting-notes", name: "Meeting Notes", icon: "NotebookPen", color: "yellow" },
  { id: "best-practices", name: "Best Practices", icon: "Lightbulb", color: "amber" },
  { id: "general-documentation", name: "General Documentation", icon: "Library", color: "slate" },
] as const;

export function builtinCategories(createdAt: string): KnowledgeCategory[] {
  return BUILTIN_KNOWLEDGE_CATEGORIES.map((category, order) => ({
    ...category,
    builtin: true,
    createdAt,
    deletedAt: null,
    order,
  }));
}
