import type { EvidenceFileStore } from "@/lib/host/evidence-file-store";
import type { FileAttachment, KnowledgeArticle, KnowledgeCategory } from "@/lib/types/knowledge";
import { articleTitle, CATEGORY_COLORS, type CategoryColor } from "./constants";
import { sortByOrder } from "./tree";

// Archived ones count too, so a restored article never shares a new one's place.
export function articlesInCategory(articles: readonly KnowledgeArticle[], categoryId: string): number {
  return articles.filter((article) => article.categoryId === categoryId).length;
}

export interface ArticleTemplateChoice {
  name: string;
  content: string;
  categoryId: string;
}

export interface NewArticleInput {
  id: string;
  template: ArticleTemplateChoice | null;
  // The category whose "Create Article" opened the dialog, if any.
  chosenCategoryId: string | null;
  categories: readonly KnowledgeCategory[];
  articles: readonly KnowledgeArticle[];
  author: string | null | undefined;
  now: string;
}

export function buildNewArticle({ id, template, chosenCategoryId, categories, articles, author, now }: NewArticleInput): KnowledgeArticle {
  const categoryId = template?.categoryId ?? chosenCategoryId ?? sortByOrder(categories)[0]?.id ?? "";
  return {
    id,
    title: template?.name ?? "",
    content: template?.content ?? "",
    categoryId,
    order: articlesInCategory(articles, categoryId),
    tags: [],
    author: author || "You",
    status: "draft",
    pinned: false,
    favorite: false,
    isTemplate: false,
    links: [],
    attachments: [],
    createdAt: now,
    updatedAt: now,
    viewedAt: now,
    deletedAt: null,
  };
}

export interface DuplicateDeps {
  id: string;
  now: string;
  files: EvidenceFileStore;
  newFileId: () => string;
  // Read once the bytes are copied, so the copy's place counts articles made meanwhile.
  articles: () => readonly KnowledgeArticle[];
}

export interface DuplicateResult {
  copy: KnowledgeArticle;
  // Attachments whose bytes could not be read; the copy goes without them.
  skipped: FileAttachment[];
}

// The copy gets its own bytes under new ids, so removing a file from one
// article never breaks the other. A failed write undoes the copies made so far.
export async function duplicateArticle(article: KnowledgeArticle, deps: DuplicateDeps): Promise<DuplicateResult> {
  const attachments: FileAttachment[] = [];
  const skipped: FileAttachment[] = [];
  try {
    for (const attachment of article.attachments) {
      let bytes: Blob;
      try {
        bytes = await deps.files.read(attachment.id);
      } catch {
        skipped.push(attachment);
        continue;
      }
      const id = deps.newFileId();
      await deps.files.write(id, bytes);
      attachments.push({ ...attachment, id });
    }
  } catch (error) {
    await Promise.all(attachments.map((attachment) => deps.files.remove(attachment.id).catch(() => {})));
    throw error;
  }
  const copy: KnowledgeArticle = {
    ...article,
    id: deps.id,
    title: `${articleTitle(article.title)} (Copy)`,
    order: articlesInCategory(deps.articles(), article.categoryId),
    pinned: false,
    attachments,
    createdAt: deps.now,
    updatedAt: deps.now,
    viewedAt: deps.now,
    deletedAt: null,
  };
  return { copy, skipped };
}

// The first colour no category uses yet; when all are taken, they repeat in order.
export function defaultCategoryColor(categories: readonly KnowledgeCategory[]): CategoryColor {
  const used = new Set(categories.map((category) => category.color));
  return CATEGORY_COLORS.find((color) => !used.has(color)) ?? CATEGORY_COLORS[categories.length % CATEGORY_COLORS.length];
}

export interface CategoryFields {
  name: string;
  icon: string;
  color: string;
}

export function buildCategory(
  editing: KnowledgeCategory | null,
  fields: CategoryFields,
  context: { id: string; now: string; categories: readonly KnowledgeCategory[] },
): KnowledgeCategory {
  return {
    id: editing?.id ?? context.id,
    name: fields.name.trim(),
    icon: fields.icon,
    color: fields.color,
    builtin: editing?.builtin ?? false,
    createdAt: editing?.createdAt ?? context.now,
    deletedAt: null,
    order: editing ? editing.order : context.categories.length,
  };
}
