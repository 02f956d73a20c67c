import type { KnowledgeArticle, KnowledgeCategory } from "@/lib/types/knowledge";
import { categoryArticles, sortByOrder } from "./tree";

export type DropPosition = "before" | "after";

// The upper half of a row means before it, the lower half after it.
export function dropPositionAt(pointerY: number, rowTop: number, rowHeight: number): DropPosition {
  return pointerY < rowTop + rowHeight / 2 ? "before" : "after";
}

function insertAt<T>(list: T[], item: T, targetIndex: number, position: DropPosition): T[] {
  const at = position === "before" ? targetIndex : targetIndex + 1;
  return [...list.slice(0, at), item, ...list.slice(at)];
}

export interface ArticleReorder {
  categoryId: string;
  list: KnowledgeArticle[];
}

// Dropped on another article's row: it joins that article's category next to
// it. Nothing happens on itself, or when the target's category is gone (the
// dragged article would vanish from the tree with it).
export function dropOnArticle(
  articles: readonly KnowledgeArticle[],
  categories: readonly KnowledgeCategory[],
  draggedId: string,
  targetId: string,
  position: DropPosition,
): ArticleReorder | null {
  if (draggedId === targetId) return null;
  const dragged = articles.find((article) => article.id === draggedId);
  const target = articles.find((article) => article.id === targetId);
  if (!dragged || !target) return null;
  if (!categories.some((category) => category.id === target.categoryId)) return null;
  const others = categoryArticles(articles, target.categoryId).filter((article) => article.id !== draggedId);
  const targetIndex = others.findIndex((article) => article.id === targetId);
  if (targetIndex === -1) return null;
  return { categoryId: target.categoryId, list: insertAt(others, dragged, targetIndex, position) };
}

// Dropped on a category's block, or moved there from the menu: it goes to the
// end; an article already in that category stays where it is.
export function dropOnCategory(articles: readonly KnowledgeArticle[], draggedId: string, categoryId: string): ArticleReorder | null {
  const dragged = articles.find((article) => article.id === draggedId);
  if (!dragged || dragged.categoryId === categoryId) return null;
  return { categoryId, list: [...categoryArticles(articles, categoryId), dragged] };
}

export function dropCategory(
  categories: readonly KnowledgeCategory[],
  draggedId: string,
  targetId: string,
  position: DropPosition,
): KnowledgeCategory[] | null {
  if (draggedId === targetId) return null;
  const dragged = categories.find((category) => category.id === draggedId);
  if (!dragged) return null;
  const others = sortByOrder(categories).filter((category) => category.id !== draggedId);
  const targetIndex = others.findIndex((category) => category.id === targetId);
  if (targetIndex === -1) return null;
  return insertAt(others, dragged, targetIndex, position);
}
