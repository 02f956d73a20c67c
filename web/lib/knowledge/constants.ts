import { plural } from "@/lib/format";
import type { ArticleStatus } from "@/lib/types/knowledge";

// The icon picker's icons, in its order; each is the name of an icon of the icon set.
export const CATEGORY_ICONS = [
  "BookOpen",
  "ClipboardList",
  "FileText",
  "Globe",
  "Database",
  "Settings",
  "Rocket",
  "Bug",
  "Wrench",
  "Bot",
  "TestTube",
  "Send",
  "FileCheck",
  "NotebookPen",
  "Lightbulb",
  "Library",
  "Folder",
  "Code2",
  "Cloud",
  "ShieldCheck",
  "Layers",
  "Tag",
  "Search",
] as const;
export type CategoryIconName = (typeof CATEGORY_ICONS)[number];
export const DEFAULT_CATEGORY_ICON: CategoryIconName = "Folder";

// The colour picker's colours, in its order.
export const CATEGORY_COLORS = [
  "slate",
  "red",
  "orange",
  "amber",
  "yellow",
  "green",
  "emerald",
  "teal",
  "cyan",
  "blue",
  "indigo",
  "violet",
  "purple",
  "pink",
] as const;
export type CategoryColor = (typeof CATEGORY_COLORS)[number];

// Written out whole so the style sheet keeps every one of them.
export const CATEGORY_COLOR_CLASSES: Record<CategoryColor, { text: string; fill: string }> = {
  slate: { text: "text-slate-500", fill: "bg-slate-500" },
  red: { text: "text-red-500", fill: "bg-red-500" },
  orange: { text: "text-orange-500", fill: "bg-orange-500" },
  amber: { text: "text-amber-500", fill: "bg-amber-500" },
  yellow: { text: "text-yellow-500", fill: "bg-yellow-500" },
  green: { text: "text-green-500", fill: "bg-green-500" },
  emerald: { text: "text-emerald-500", fill: "bg-emerald-500" },
  teal: { text: "text-teal-500", fill: "bg-teal-500" },
  cyan: { text: "text-cyan-500", fill: "bg-cyan-500" },
  blue: { text: "text-blue-500", fill: "bg-blue-500" },
  indigo: { text: "text-indigo-500", fill: "bg-indigo-500" },
  violet: { text: "text-violet-500", fill: "bg-violet-500" },
  purple: { text: "text-purple-500", fill: "bg-purple-500" },
  pink: { text: "text-pink-500", fill: "bg-pink-500" },
};

export function isCategoryColor(color: string): color is CategoryColor {
  return (CATEGORY_COLORS as readonly string[]).includes(color);
}

export function isCategoryIcon(icon: string): icon is CategoryIconName {
  return (CATEGORY_ICONS as readonly string[]).includes(icon);
}

export const ARTICLE_STATUS_LABELS: Record<ArticleStatus, string> = {
  draft: "Draft",
  published: "Published",
  needs_review: "Needs Review",
  deprecated: "Deprecated",
};

// Data types of the navigation's drags.
export const ARTICLE_DRAG_TYPE = "application/x-knowledge-article-id";
export const CATEGORY_DRAG_TYPE = "application/x-knowledge-category-id";

export function articleTitle(title: string): string {
  return title === "" ? "Untitled" : title;
}

// "1 article", "3 articles".
export function articleCount(n: number): string {
  return plural(n, "article");
}
