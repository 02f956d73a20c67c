import { nowIso } from "@/lib/storage/types";
import type { KnowledgeArticle, KnowledgeCategory } from "@/lib/types/knowledge";
import { createCachedStore, memoView, sameList, type CachedState, type LoadStatus } from "./cached-store";
import { builtinCategories } from "./knowledge-seed";
import { registerUserStoreReload } from "./reload-user-stores";
import { purgeExpired } from "./retention";
import { getStorageProvider } from "./storage";

interface KnowledgeCache {
  articles: KnowledgeArticle[];
  categories: KnowledgeCategory[];
}

// Articles without an order are numbered per category, newest first, after
// the ones that have one; the numbers live in the cache until the next save.
export function numberArticles(articles: KnowledgeArticle[]): KnowledgeArticle[] {
  const newestFirst = [...articles].sort((a, b) => (a.updatedAt < b.updatedAt ? 1 : a.updatedAt > b.updatedAt ? -1 : 0));
  const counters = new Map<string, number>();
  const numbered = new Map<KnowledgeArticle, number>();
  for (const article of newestFirst) {
    if (typeof article.order === "number") continue;
    const next = counters.get(article.categoryId) ?? 0;
    numbered.set(article, next);
    counters.set(article.categoryId, next + 1);
  }
  return articles.map((article) => (numbered.has(article) ? { ...article, order: numbered.get(article) } : article));
}

// A category without an order takes its place in the stored list (oldest
// first); then they are sorted by order, ties keeping that list's order.
export function orderCategories(categories: KnowledgeCategory[]): KnowledgeCategory[] {
  return categories
    .map((category, index) => (typeof category.order === "number" ? category : { ...category, order: index }))
    .sort((a, b) => (a.order ?? 0) - (b.order ?? 0));
}

async function loadKnowledge(): Promise<KnowledgeCache> {
  const provider = getStorageProvider();
  const [stored, storedCategories] = await Promise.all([provider.listKnowledgeArticles(), provider.listKnowledgeCategories()]);
  let categories = storedCategories;
  if (categories.length === 0) {
    categories = builtinCategories(nowIso());
    await Promise.all(categories.map((category) => provider.saveKnowledgeCategory(category)));
  }
  const articles = await purgeExpired(stored, (id) => provider.removeKnowledgeArticle(id));
  return { articles: numberArticles(articles), categories: orderCategories(categories) };
}

export const knowledgeStore = createCachedStore<KnowledgeCache>({ load: loadKnowledge });

export function reloadKnowledge(): Promise<void> {
  return knowledgeStore.reload();
}
registerUserStoreReload(reloadKnowledge);

export interface KnowledgeView extends KnowledgeCache {
  loaded: boolean;
  status: LoadStatus;
  error: Error | undefined;
}

const EMPTY_VIEW: KnowledgeView = Object.freeze({ articles: [], categories: [], loaded: false, status: "loading", error: undefined });

export const knowledgeView = memoView<CachedState<KnowledgeCache>, KnowledgeView>((state) =>
  state.status === "ready"
    ? { ...state.value, loaded: true, status: "ready", error: undefined }
    : state.status === "failed"
      ? { ...EMPTY_VIEW, status: "failed", error: state.error }
      : EMPTY_VIEW,
);

export const getKnowledgeSnapshot = () => knowledgeView(knowledgeStore.getState());
export const getServerKnowledgeSnapshot = () => EMPTY_VIEW;

function change(update: (cache: KnowledgeCache) => KnowledgeCache): void {
  knowledgeStore.update((current) => {
    const next = update(current);
    return sameList(current.articles, next.articles) && sameList(current.categories, next.categories) ? current : next;
  });
}

// Every action resolves true once stored.
export function saveArticle(article: KnowledgeArticle): Promise<boolean> {
  change((cache) => ({ ...cache, articles: [article, ...cache.articles.filter((cached) => cached.id !== article.id)] }));
  return knowledgeStore.write(() => getStorageProvider().saveKnowledgeArticle(article));
}

export function removeArticle(id: string): Promise<boolean> {
  change((cache) => ({ ...cache, articles: cache.articles.filter((article) => article.id !== id) }));
  return knowledgeStore.write(() => getStorageProvider().removeKnowledgeArticle(id));
}

export function saveCategory(category: KnowledgeCategory): Promise<boolean> {
  change((cache) => ({ ...cache, categories: [...cache.categories.filter((cached) => cached.id !== category.id), category] }));
  return knowledgeStore.write(() => getStorageProvider().saveKnowledgeCategory(category));
}

export function removeCategory(id: string): Promise<boolean> {
  change((cache) => ({ ...cache, categories: cache.categories.filter((category) => category.id !== id) }));
  return knowledgeStore.write(() => getStorageProvider().removeKnowledgeCategory(id));
}

// One write for the whole new order, so a failure is reported once.
export function reorderCategories(list: KnowledgeCategory[]): Promise<boolean> {
  const ordered = list.map((category, order) => ({ ...category, order }));
  change((cache) => ({ ...cache, categories: ordered }));
  const provider = getStorageProvider();
  return knowledgeStore.write(() => Promise.all(ordered.map((category) => provider.saveKnowledgeCategory(category))));
}

// Articles moved in from another category count as changed now; the ones
// already there keep their time.
export function reorderArticles(categoryId: string, list: KnowledgeArticle[]): Promise<boolean> {
  const now = nowIso();
  const reordered = list.map((article, order) => ({
    ...article,
    categoryId,
    order,
    updatedAt: article.categoryId === categoryId ? article.updatedAt : now,
  }));
  const byId = new Map(reordered.map((article) => [article.id, article]));
  change((cache) => ({ ...cache, articles: cache.articles.map((article) => byId.get(article.id) ?? article) }));
  const provider = getStorageProvider();
  return knowledgeStore.write(() => Promise.all(reordered.map((article) => provider.saveKnowledgeArticle(article))));
}
