import { z } from "zod";

export const ARTICLE_STATUSES = ["draft", "published", "needs_review", "deprecated"] as const;
export const articleStatusSchema = z.enum(ARTICLE_STATUSES);
export type ArticleStatus = z.infer<typeof articleStatusSchema>;

// Icon and colour stay open texts: an unknown icon name is drawn as a folder.
// `order` may be missing on records of older versions; the knowledge store
// numbers those when it loads.
export const knowledgeCategorySchema = z.object({
  id: z.string(),
  name: z.string(),
  icon: z.string(),
  color: z.string(),
  builtin: z.boolean(),
  createdAt: z.string(),
  deletedAt: z.null(),
  order: z.number().optional(),
});
export type KnowledgeCategory = z.infer<typeof knowledgeCategorySchema>;

// The id is also the key of the file's bytes in the evidence file store.
export const fileAttachmentSchema = z.object({
  id: z.string(),
  name: z.string(),
  mimeType: z.string(),
  size: z.number(),
  thumbnailDataUrl: z.string().nullable(),
});
export type FileAttachment = z.infer<typeof fileAttachmentSchema>;

export const knowledgeArticleSchema = z.object({
  id: z.string(),
  title: z.string(),
  content: z.string(),
  categoryId: z.string(),
  order: z.number().optional(),
  tags: z.array(z.string()),
  author: z.string(),
  status: articleStatusSchema,
  pinned: z.boolean(),
  favorite: z.boolean(),
  isTemplate: z.boolean(),
  links: z.array(z.string()),
  attachments: z.array(fileAttachmentSchema),
  createdAt: z.string(),
  updatedAt: z.string(),
  viewedAt: z.string(),
  deletedAt: z.string().nullable(),
});
export type KnowledgeArticle = z.infer<typeof knowledgeArticleSchema>;
