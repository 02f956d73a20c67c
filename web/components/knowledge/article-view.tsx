"use client";

import { Trash2Icon } from "lucide-react";
import { Button } from "@/components/ui/button";
import { formatRelativeTime } from "@/lib/format";
import { ARTICLE_STATUS_LABELS, articleTitle } from "@/lib/knowledge/constants";
import type { KnowledgeArticle, KnowledgeCategory } from "@/lib/types/knowledge";
import { CategoryIcon } from "./category-icon";

export interface ArticlePaneProps {
  article: KnowledgeArticle;
  categories: readonly KnowledgeCategory[];
  onChange: (article: KnowledgeArticle) => void;
  // Opens the archive confirmation.
  onDelete: () => void;
}

// The selected article, read only: its Markdown is shown as typed, never as markup.
export function ArticleView({ article, categories, onDelete }: ArticlePaneProps) {
  const category = categories.find((candidate) => candidate.id === article.categoryId);
  return (
    <article data-slot="article-view" aria-label={articleTitle(article.title)} className="flex h-full min-w-0 flex-col">
      <header className="flex flex-col gap-2 border-b border-border p-4">
        <div className="flex items-start gap-2">
          <h2 className="min-w-0 flex-1 text-lg font-semibold break-words">{articleTitle(article.title)}</h2>
          <Button variant="ghost" size="icon-sm" aria-label="Delete article" onClick={onDelete}>
            <Trash2Icon />
          </Button>
        </div>
        <div className="flex flex-wrap items-center gap-x-3 gap-y-1 text-xs text-muted-foreground">
          <span className="inline-flex items-center gap-1.5 rounded-md border border-border px-2 py-0.5 text-foreground">
            {category ? (
              <>
                <CategoryIcon icon={category.icon} color={category.color} className="size-3.5" />
                {category.name}
              </>
            ) : (
              "Category"
            )}
          </span>
          <span className="rounded-md border border-border px-2 py-0.5 text-foreground">{ARTICLE_STATUS_LABELS[article.status]}</span>
          <span>{`By ${article.author || "Unknown"} · Updated ${formatRelativeTime(article.updatedAt)}`}</span>
        </div>
      </header>
      <div className="min-h-0 flex-1 overflow-y-auto p-4">
        <pre className="font-sans text-sm leading-relaxed break-words whitespace-pre-wrap">{article.content}</pre>
      </div>
    </article>
  );
}
