"use client";

import { useState } from "react";
import { FormDialog, sameFormValues, useDiscardGuard } from "@/components/common/form-dialog";
import { Button } from "@/components/ui/button";
import { DialogContent, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { Input } from "@/components/ui/input";
import { CATEGORY_COLOR_CLASSES, CATEGORY_COLORS, CATEGORY_ICONS, DEFAULT_CATEGORY_ICON } from "@/lib/knowledge/constants";
import { defaultCategoryColor } from "@/lib/knowledge/records";
import type { KnowledgeCategory } from "@/lib/types/knowledge";
import { cn } from "@/lib/utils";
import { CATEGORY_ICON_COMPONENTS, categoryTextClass } from "./category-icon";

export interface CategoryDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  // The category being edited; none for a new one.
  category: KnowledgeCategory | null;
  categories: readonly KnowledgeCategory[];
  onSave: (name: string, icon: string, color: string) => void;
}

export function CategoryDialog({ open, onOpenChange, category, categories, onSave }: CategoryDialogProps) {
  return (
    <FormDialog open={open} onClose={() => onOpenChange(false)}>
      <DialogContent className="max-h-[calc(100vh-2rem)] overflow-y-auto sm:max-w-md">
        {/* Mounted per opening, so the fields start from the category every time. */}
        {open && <CategoryForm category={category} categories={categories} onSave={onSave} onCancel={() => onOpenChange(false)} />}
      </DialogContent>
    </FormDialog>
  );
}

function CategoryForm({
  category,
  categories,
  onSave,
  onCancel,
}: {
  category: KnowledgeCategory | null;
  categories: readonly KnowledgeCategory[];
  onSave: CategoryDialogProps["onSave"];
  onCancel: () => void;
}) {
  const [name, setName] = useState(category?.name ?? "");
  const [icon, setIcon] = useState(category?.icon ?? DEFAULT_CATEGORY_ICON);
  const [color, setColor] = useState(() => category?.color ?? defaultCategoryColor(categories));
  const [openedWith] = useState({ name, icon, color });
  const cancel = useDiscardGuard(!sameFormValues({ name, icon, color }, openedWith), onCancel);
  const canSave = name.trim() !== "";
  const save = () => {
    if (canSave) onSave(name.trim(), icon, color);
  };

  return (
    <>
      <DialogHeader>
        <DialogTitle>{category ? "Edit Category" : "New Category"}</DialogTitle>
      </DialogHeader>
      <div className="flex flex-col gap-4">
        <label className="flex flex-col gap-1.5 text-sm font-medium">
          Name
          <Input
            autoFocus
            value={name}
            placeholder="e.g. Payments"
            onChange={(event) => setName(event.currentTarget.value)}
            onKeyDown={(event) => {
              if (event.key !== "Enter") return;
              event.preventDefault();
              save();
            }}
          />
        </label>
        <fieldset className="flex flex-col gap-1.5">
          <legend className="mb-1.5 text-sm font-medium">Icon</legend>
          <div className="grid grid-cols-8 gap-1">
            {CATEGORY_ICONS.map((option) => {
              const Icon = CATEGORY_ICON_COMPONENTS[option];
              const chosen = option === icon;
              return (
                <button
                  key={option}
                  type="button"
                  aria-label={option}
                  aria-pressed={chosen}
                  onClick={() => setIcon(option)}
                  className={cn(
                    "flex size-8 items-center justify-center rounded-md border border-transparent text-muted-foreground outline-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring",
                    chosen && cn("border-border bg-accent", categoryTextClass(color)),
                  )}
                >
                  <Icon aria-hidden className="size-4" />
                </button>
              );
            })}
          </div>
        </fieldset>
        <fieldset className="flex flex-col gap-1.5">
          <legend className="mb-1.5 text-sm font-medium">Color</legend>
          <div className="flex flex-wrap gap-2">
            {CATEGORY_COLORS.map((option) => {
              const chosen = option === color;
              return (
                <button
                  key={option}
                  type="button"
                  aria-label={option}
                  aria-pressed={chosen}
                  onClick={() => setColor(option)}
                  className={cn(
                    "size-6 rounded-full outline-none transition-transform focus-visible:ring-2 focus-visible:ring-ring",
                    CATEGORY_COLOR_CLASSES[option].fill,
                    chosen && "scale-110 ring-2 ring-ring ring-offset-2 ring-offset-background",
                  )}
                />
              );
            })}
          </div>
        </fieldset>
      </div>
      <DialogFooter>
        <Button variant="outline" onClick={cancel}>
          Cancel
        </Button>
        <Button disabled={!canSave} onClick={save}>
          {category ? "Save" : "Create"}
        </Button>
      </DialogFooter>
    </>
  );
}
