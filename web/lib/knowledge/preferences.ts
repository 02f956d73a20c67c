import type { KnowledgeArticle, KnowledgeCategory } from "@/lib/types/knowledge";
import { isLiveArticle } from "./tree";

// Kept in the web view's local storage, shared by every user of the machine.
export const NAV_WIDTH_KEY = "tevarion-kb-nav-width";
export const NAV_EXPANDED_KEY = "tevarion-kb-nav-expanded";
export const NAV_SHOW_EMPTY_KEY = "tevarion-kb-nav-show-empty";
export const NAV_LAST_ARTICLE_KEY = "tevarion-kb-nav-last-article";

export const NAV_WIDTH_DEFAULT = 260;
export const NAV_WIDTH_MIN = 220;
export const NAV_WIDTH_MAX = 320;

export function clampNavWidth(width: number): number {
  return Math.min(NAV_WIDTH_MAX, Math.max(NAV_WIDTH_MIN, Math.round(width)));
}

// Missing, 0 or not a number: the default; anything else is clamped.
export function parseNavWidth(text: string | null): number {
  if (text === null) return NAV_WIDTH_DEFAULT;
  const width = Number.parseFloat(text);
  if (Number.isNaN(width) || width === 0) return NAV_WIDTH_DEFAULT;
  return clampNavWidth(width);
}

// The first category, in order, that has a live article.
export function defaultExpanded(categories: readonly KnowledgeCategory[], articles: readonly KnowledgeArticle[]): string[] {
  const withArticles = new Set(articles.filter(isLiveArticle).map((article) => article.categoryId));
  const first = [...categories].sort((a, b) => (a.order ?? 0) - (b.order ?? 0)).find((category) => withArticles.has(category.id));
  return first ? [first.id] : [];
}

export function parseExpanded(text: string | null, fallback: () => string[]): string[] {
  if (text === null) return fallback();
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return fallback();
  }
  if (!Array.isArray(value)) return fallback();
  return value.filter((id): id is string => typeof id === "string");
}

export function parseShowEmpty(text: string | null): boolean {
  return text === "1";
}

export interface NavPreferences {
  width: number;
  expanded: string[];
  showEmpty: boolean;
  lastArticleId: string | null;
}

function storage(): Storage | null {
  try {
    return typeof window === "undefined" ? null : window.localStorage;
  } catch {
    return null;
  }
}

function read(key: string): string | null {
  try {
    return storage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

// A refused write leaves the preference as it is for this page load only.
function write(key: string, value: string | null): void {
  try {
    const store = storage();
    if (value === null) store?.removeItem(key);
    else store?.setItem(key, value);
  } catch {
    // Nothing to tell the user: the navigation works the same.
  }
}

export function readNavPreferences(categories: readonly KnowledgeCategory[], articles: readonly KnowledgeArticle[]): NavPreferences {
  return {
    width: parseNavWidth(read(NAV_WIDTH_KEY)),
    expanded: parseExpanded(read(NAV_EXPANDED_KEY), () => defaultExpanded(categories, articles)),
    showEmpty: parseShowEmpty(read(NAV_SHOW_EMPTY_KEY)),
    lastArticleId: read(NAV_LAST_ARTICLE_KEY),
  };
}

export const storeNavWidth = (width: number) => write(NAV_WIDTH_KEY, String(width));
export const storeExpanded = (ids: Iterable<string>) => write(NAV_EXPANDED_KEY, JSON.stringify([...ids]));
export const storeShowEmpty = (show: boolean) => write(NAV_SHOW_EMPTY_KEY, show ? "1" : "0");
export const storeLastArticle = (id: string) => write(NAV_LAST_ARTICLE_KEY, id);
export const readLastArticle = () => read(NAV_LAST_ARTICLE_KEY);
export const forgetLastArticle = () => write(NAV_LAST_ARTICLE_KEY, null);
