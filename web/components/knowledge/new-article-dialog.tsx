"use client";

import { FilePlusIcon } from "lucide-react";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import type { ArticleTemplateChoice } from "@/lib/knowledge/records";
import { ARTICLE_TEMPLATES } from "@/lib/knowledge/templates";
import { CATEGORY_ICON_COMPONENTS } from "./category-icon";

export interface NewArticleDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  // None for a blank article.
  onSelect: (template: ArticleTemplateChoice | null) => void;
}

const tileClass =
  "flex flex-col items-center justify-center gap-2 rounded-lg border border-border p-3 text-center text-xs outline-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring";

export function NewArticleDialog({ open, onOpenChange, onSelect }: NewArticleDialogProps) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="max-h-[92vh] overflow-y-auto sm:max-w-2xl">
        <DialogHeader>
          <DialogTitle>New Article</DialogTitle>
          <DialogDescription>Start blank or from a template.</DialogDescription>
        </DialogHeader>
        <div className="grid grid-cols-3 gap-2 sm:grid-cols-5">
          <button type="button" onClick={() => onSelect(null)} className={`${tileClass} border-dashed`}>
            <FilePlusIcon aria-hidden className="size-5 text-muted-foreground" />
            Blank Article
          </button>
          {ARTICLE_TEMPLATES.map((template) => {
            const Icon = CATEGORY_ICON_COMPONENTS[template.icon];
            return (
              <button key={template.id} type="button" onClick={() => onSelect(template)} className={tileClass}>
                <Icon aria-hidden className="size-5 text-muted-foreground" />
                {template.name}
              </button>
            );
          })}
        </div>
      </DialogContent>
    </Dialog>
  );
}
