import { createSearchTexts, normalizeQuery } from "@/lib/search/prepared-text";
import type { KnowledgeArticle, KnowledgeCategory } from "@/lib/types/knowledge";

// Template records are never listed anywhere.
export function isLiveArticle(article: KnowledgeArticle): boolean {
  return article.deletedAt === null && !article.isTemplate;
}

export function isArchivedArticle(article: KnowledgeArticle): boolean {
  return article.deletedAt !== null && !article.isTemplate;
}

const byOrder = <T extends { order?: number }>(a: T, b: T) => (a.order ?? 0) - (b.order ?? 0);

// Sorting is stable, so equal orders keep the list's order.
export function sortByOrder<T extends { order?: number }>(list: readonly T[]): T[] {
  return [...list].sort(byOrder);
}

export const articleSearchTexts = createSearchTexts<KnowledgeArticle>((article) => [article.title, article.content, ...article.tags]);
const categorySearchTexts = createSearchTexts<KnowledgeCategory>((category) => [category.name]);

// `query` is already normalised; an empty one matches everything.
export function articleMatches(article: KnowledgeArticle, query: string, category: KnowledgeCategory | undefined): boolean {
  if (query === "") return true;
  return articleSearchTexts.of(article).includes(query) || (category !== undefined && categorySearchTexts.of(category).includes(query));
}

// The live articles of one category, by order.
export function categoryArticles(articles: readonly KnowledgeArticle[], categoryId: string): KnowledgeArticle[] {
  return sortByOrder(articles.filter((article) => isLiveArticle(article) && article.categoryId === categoryId));
}

export interface NavCategory {
  category: KnowledgeCategory;
  articles: KnowledgeArticle[];
  expanded: boolean;
}

export interface NavTree {
  searching: boolean;
  // Empty while searching.
  pinned: KnowledgeArticle[];
  categories: NavCategory[];
  // Every article row in its shown order (a pinned article may be listed twice).
  shownArticleIds: string[];
}

export interface NavTreeInput {
  articles: readonly KnowledgeArticle[];
  categories: readonly KnowledgeCategory[];
  search: string;
  expanded: ReadonlySet<string>;
  showEmpty: boolean;
}

export function buildNavTree({ articles, categories, search, expanded, showEmpty }: NavTreeInput): NavTree {
  const query = normalizeQuery(search);
  const searching = query !== "";
  const live = articles.filter(isLiveArticle);
  // Pinned articles are listed whether or not their category still exists.
  const pinned = searching
    ? []
    : live.filter((article) => article.pinned).sort((a, b) => (a.updatedAt < b.updatedAt ? 1 : a.updatedAt > b.updatedAt ? -1 : 0));
  const shown: NavCategory[] = [];
  for (const category of sortByOrder(categories)) {
    const matching = sortByOrder(
      live.filter((article) => article.categoryId === category.id && articleMatches(article, query, category)),
    );
    if (matching.length === 0 && (searching || !showEmpty)) continue;
    shown.push({ category, articles: matching, expanded: searching || expanded.has(category.id) });
  }
  const shownArticleIds = [
    ...pinned.map((article) => article.id),
    ...shown.flatMap((entry) => (entry.expanded ? entry.articles.map((article) => article.id) : [])),
  ];
  return { searching, pinned, categories: shown, shownArticleIds };
}
