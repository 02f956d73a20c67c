"use client";

import { FilePlusIcon } from "lucide-react";
import { Dialog, DialogContent, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import type { ArticleTemplateChoice } from "@/lib/knowledge/records";

export interface NewArticleDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  // None for a blank article.
  onSelect: (template: ArticleTemplateChoice | null) => void;
}

export function NewArticleDialog({ open, onOpenChange, onSelect }: NewArticleDialogProps) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="sm:max-w-lg">
        <DialogHeader>
          <DialogTitle>New Article</DialogTitle>
        </DialogHeader>
        <div className="grid grid-cols-2 gap-2 sm:grid-cols-3">
          <button
            type="button"
            onClick={() => onSelect(null)}
            className="flex flex-col items-center gap-2 rounded-lg border border-dashed border-border p-4 text-sm outline-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring"
          >
            <FilePlusIcon aria-hidden className="size-5 text-muted-foreground" />
            Blank Article
          </button>
        </div>
      </DialogContent>
    </Dialog>
  );
}
