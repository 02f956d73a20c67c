"use client";

import { ChevronRightIcon, FileTextIcon, MoreHorizontalIcon } from "lucide-react";
import { memo, useCallback, useEffect, useRef, useState, type DragEvent, type KeyboardEvent, type MouseEvent, type ReactNode } from "react";
import { outsideRange, useWindowRows } from "@/components/common/window-rows";
import { Button, buttonVariants } from "@/components/ui/button";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSeparator,
  DropdownMenuSub,
  DropdownMenuSubContent,
  DropdownMenuSubTrigger,
  DropdownMenuTrigger,
} from "@/components/ui/menu";
import { ARTICLE_DRAG_TYPE, articleTitle, CATEGORY_DRAG_TYPE } from "@/lib/knowledge/constants";
import { dropPositionAt, type DropPosition } from "@/lib/knowledge/drop";
import type { NavCategory } from "@/lib/knowledge/tree";
import type { KnowledgeArticle, KnowledgeCategory } from "@/lib/types/knowledge";
import { cn } from "@/lib/utils";
import { CategoryIcon } from "./category-icon";

export interface ArticleRowActions {
  onRowClick: (event: MouseEvent, article: KnowledgeArticle) => void;
  onOpen: (article: KnowledgeArticle) => void;
  onStartRename: (article: KnowledgeArticle) => void;
  // A null title gives up.
  onRename: (article: KnowledgeArticle, title: string | null) => void;
  onDuplicate: (article: KnowledgeArticle) => void;
  onMove: (article: KnowledgeArticle, categoryId: string) => void;
  onTogglePin: (article: KnowledgeArticle) => void;
  onArchive: (article: KnowledgeArticle) => void;
  onDropOnArticle: (draggedId: string, targetId: string, position: DropPosition) => void;
  canDropOn: (target: KnowledgeArticle) => boolean;
}

export interface CategoryActions {
  onToggle: (category: KnowledgeCategory) => void;
  onCreateArticle: (category: KnowledgeCategory) => void;
  onEdit: (category: KnowledgeCategory) => void;
  onDelete: (category: KnowledgeCategory) => void;
  onDropArticle: (draggedId: string, categoryId: string) => void;
  onDropCategory: (draggedId: string, targetId: string, position: DropPosition) => void;
}

// Where a drop would land, shown while dragging.
export type DropMarker =
  | { kind: "row"; rowKey: string; position: DropPosition }
  | { kind: "block"; categoryId: string }
  | { kind: "header"; categoryId: string; position: DropPosition };

export interface RowState {
  selectedIds: ReadonlySet<string>;
  // The article being dragged: its row stays drawn while the list scrolls.
  draggingId: string | null;
  setDraggingId: (id: string | null) => void;
  currentId: string | null;
  renamingId: string | null;
  marker: DropMarker | null;
  setMarker: (marker: DropMarker | null) => void;
  categories: readonly KnowledgeCategory[];
}

// An article row is h-8.
const ROW_HEIGHT = 32;
// Rows drawn past the window's edges: a few hundred pixels.
const ROW_OVERSCAN = 8;

// Drop targets accept on dragenter as well as dragover: a pointer that stops
// right where it entered a row gets no further dragover, and its drop would
// be refused.
const carries = (event: DragEvent, type: string) => Array.from(event.dataTransfer.types).includes(type);

function positionIn(event: DragEvent<HTMLElement>): DropPosition {
  const box = event.currentTarget.getBoundingClientRect();
  return dropPositionAt(event.clientY, box.top, box.height);
}

function DropLine({ position }: { position: DropPosition | null }) {
  if (position === null) return null;
  return (
    <span
      aria-hidden
      data-slot="drop-line"
      data-position={position}
      className={cn("pointer-events-none absolute inset-x-1 h-0.5 rounded-full bg-primary", position === "before" ? "top-0" : "bottom-0")}
    />
  );
}

// The row's menu also opens on a right-click; focus goes to the rename field
// only once the menu has closed, or closing would take it back.
function useRowMenu(onRename: () => void) {
  const [open, setOpen] = useState(false);
  // A menu costs a row more than all the rest of it: it is made the first
  // time it is asked for, and kept from then on.
  const [made, setMade] = useState(false);
  const renameAfterClose = useRef(false);
  // Opened from the keyboard before it was made: once made, its own trigger
  // is pressed, so the menu knows the keyboard opened it and highlights its
  // first item as it does on every later open.
  const trigger = useRef<HTMLButtonElement>(null);
  const [pressWhenMade, setPressWhenMade] = useState(false);
  useEffect(() => {
    if (!pressWhenMade || !trigger.current) return;
    setPressWhenMade(false);
    trigger.current.focus();
    trigger.current.click();
  }, [pressWhenMade]);
  const openMenu = () => {
    setMade(true);
    setOpen(true);
  };
  return {
    open,
    made: made || open,
    setOpen,
    trigger,
    // The stand-in trigger: a click with no pointer behind it came from a key.
    openFirst: (event: MouseEvent) => {
      if (event.detail !== 0) return openMenu();
      setMade(true);
      setPressWhenMade(true);
    },
    openAt: (event: MouseEvent) => {
      event.preventDefault();
      openMenu();
    },
    requestRename: () => {
      renameAfterClose.current = true;
    },
    onOpenChangeComplete: (isOpen: boolean) => {
      if (isOpen || !renameAfterClose.current) return;
      renameAfterClose.current = false;
      onRename();
    },
  };
}

type RowMenuState = ReturnType<typeof useRowMenu>;

// A plain button until the menu is first asked for: rows come and go by the
// dozen on a keystroke of the search, and a menu is most of a row's cost.
// `bare`: the trigger's icon is left out (its space kept) while the row was
// never hovered or focused, since the trigger shows only then.
function RowMenu({ menu, label, bare = false, children }: { menu: RowMenuState; label: string; bare?: boolean; children: () => ReactNode }) {
  if (!menu.made) {
    return (
      <button
        type="button"
        data-slot="button"
        className={cn(buttonVariants({ variant: "ghost", size: "icon-sm" }), "size-6")}
        aria-label={label}
        aria-haspopup="menu"
        aria-expanded={false}
        onClick={menu.openFirst}
      >
        {bare ? <span aria-hidden className="size-4 shrink-0" /> : <MoreHorizontalIcon />}
      </button>
    );
  }
  return (
    <DropdownMenu open={menu.open} onOpenChange={menu.setOpen} onOpenChangeComplete={menu.onOpenChangeComplete}>
      <DropdownMenuTrigger ref={menu.trigger} aria-label={label} render={<Button variant="ghost" size="icon-sm" className="size-6" />}>
        <MoreHorizontalIcon />
      </DropdownMenuTrigger>
      {children()}
    </DropdownMenu>
  );
}

export const ArticleRow = memo(function ArticleRow({
  article,
  level,
  rowKey,
  state,
  actions,
  index,
  measure,
  hidden,
}: {
  article: KnowledgeArticle;
  level: 0 | 1;
  rowKey: string;
  state: RowState;
  actions: ArticleRowActions;
  // In a list that draws only the rows in view: the row's place and its measure.
  index?: number;
  measure?: (element: HTMLElement | null) => void;
  // Kept drawn out of view while it is dragged.
  hidden?: boolean;
}) {
  const title = articleTitle(article.title);
  const renaming = state.renamingId === article.id;
  const menu = useRowMenu(() => actions.onStartRename(article));
  const [armed, setArmed] = useState(false);
  const arm = () => setArmed(true);
  const marker = state.marker?.kind === "row" && state.marker.rowKey === rowKey ? state.marker.position : null;

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.target !== event.currentTarget) return;
    if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      actions.onOpen(article);
    }
  };
  const onDragOver = (event: DragEvent<HTMLDivElement>) => {
    if (!carries(event, ARTICLE_DRAG_TYPE)) return;
    // Rows never count as their category's block.
    event.stopPropagation();
    if (!actions.canDropOn(article)) {
      state.setMarker(null);
      return;
    }
    event.preventDefault();
    event.dataTransfer.dropEffect = "move";
    const position = positionIn(event);
    if (marker !== position) state.setMarker({ kind: "row", rowKey, position });
  };
  const onDrop = (event: DragEvent<HTMLDivElement>) => {
    if (!carries(event, ARTICLE_DRAG_TYPE)) return;
    event.preventDefault();
    event.stopPropagation();
    state.setMarker(null);
    const draggedId = event.dataTransfer.getData(ARTICLE_DRAG_TYPE);
    if (draggedId && actions.canDropOn(article)) actions.onDropOnArticle(draggedId, article.id, positionIn(event));
  };

  return (
    <li ref={hidden ? undefined : measure} data-index={index} hidden={hidden || undefined}>
      <div
        data-article-id={article.id}
        data-row-key={rowKey}
        data-selected={state.selectedIds.has(article.id) || undefined}
        aria-current={state.currentId === article.id ? "page" : undefined}
        tabIndex={renaming ? -1 : 0}
        draggable={!renaming}
        style={{ paddingLeft: 8 + 28 * level }}
        onMouseDown={(event) => {
          // A shift-click selects rows, not text.
          if (event.shiftKey) event.preventDefault();
        }}
        onClick={(event) => {
          if (!renaming) actions.onRowClick(event, article);
        }}
        onKeyDown={onKeyDown}
        onPointerEnter={armed ? undefined : arm}
        onFocus={armed ? undefined : arm}
        onContextMenu={menu.openAt}
        onDragStart={(event) => {
          event.dataTransfer.setData(ARTICLE_DRAG_TYPE, article.id);
          event.dataTransfer.effectAllowed = "move";
          state.setDraggingId(article.id);
        }}
        onDragEnd={() => {
          state.setMarker(null);
          state.setDraggingId(null);
        }}
        onDragEnter={onDragOver}
        onDragOver={onDragOver}
        onDrop={onDrop}
        className={cn(
          "group relative flex h-8 cursor-pointer items-center gap-2 rounded-md pr-1 text-sm outline-none select-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring",
          state.currentId === article.id && "bg-primary/15 text-primary hover:bg-primary/20",
          state.selectedIds.has(article.id) && "bg-destructive/15 text-destructive hover:bg-destructive/20",
        )}
      >
        <FileTextIcon aria-hidden className="size-4 shrink-0 text-muted-foreground" />
        {renaming ? (
          <RenameField title={article.title} onDone={(next) => actions.onRename(article, next)} />
        ) : (
          <span className="min-w-0 flex-1 truncate">{title}</span>
        )}
        {!renaming && (
          <div
            className="opacity-0 transition-opacity group-focus-within:opacity-100 group-hover:opacity-100 has-[[data-popup-open]]:opacity-100"
            onClick={(event) => event.stopPropagation()}
            onKeyDown={(event) => event.stopPropagation()}
          >
            <RowMenu menu={menu} label={`More actions for ${title}`} bare={!armed}>
              {() => {
                const otherCategories = state.categories.filter((category) => category.id !== article.categoryId);
                return (
                  <DropdownMenuContent align="end">
                    <DropdownMenuItem onClick={menu.requestRename}>Rename</DropdownMenuItem>
                    <DropdownMenuItem onClick={() => actions.onDuplicate(article)}>Duplicate</DropdownMenuItem>
                    <DropdownMenuSub>
                      <DropdownMenuSubTrigger disabled={otherCategories.length === 0}>Move</DropdownMenuSubTrigger>
                      <DropdownMenuSubContent>
                        {otherCategories.map((category) => (
                          <DropdownMenuItem key={category.id} onClick={() => actions.onMove(article, category.id)}>
                            <CategoryIcon icon={category.icon} color={category.color} />
                            <span className="truncate">{category.name}</span>
                          </DropdownMenuItem>
                        ))}
                      </DropdownMenuSubContent>
                    </DropdownMenuSub>
                    <DropdownMenuItem onClick={() => actions.onTogglePin(article)}>{article.pinned ? "Unpin" : "Pin"}</DropdownMenuItem>
                    <DropdownMenuSeparator />
                    <DropdownMenuItem variant="destructive" onClick={() => actions.onArchive(article)}>
                      Delete
                    </DropdownMenuItem>
                  </DropdownMenuContent>
                );
              }}
            </RowMenu>
          </div>
        )}
        <DropLine position={marker} />
      </div>
    </li>
  );
});

// Enter or leaving the field applies the title; Escape gives up.
function RenameField({ title, onDone }: { title: string; onDone: (title: string | null) => void }) {
  const [value, setValue] = useState(title);
  const done = useRef(false);
  const finish = (next: string | null) => {
    if (done.current) return;
    done.current = true;
    onDone(next);
  };
  return (
    <input
      autoFocus
      aria-label="Article title"
      value={value}
      onChange={(event) => setValue(event.currentTarget.value)}
      onClick={(event) => event.stopPropagation()}
      onKeyDown={(event) => {
        event.stopPropagation();
        if (event.key === "Enter") {
          event.preventDefault();
          finish(value);
        } else if (event.key === "Escape") {
          event.preventDefault();
          finish(null);
        }
      }}
      onBlur={() => finish(value)}
      className="h-6 min-w-0 flex-1 rounded-sm border border-ring bg-background px-1.5 text-sm outline-none"
    />
  );
}

// The rows of an unfolded category. Hundreds of rows with their menus take the
// page thread for seconds on every keystroke of a search; only those near the
// navigation's window are drawn.
export const CategoryArticles = memo(function CategoryArticles({
  category,
  articles,
  state,
  actions,
}: {
  category: KnowledgeCategory;
  articles: readonly KnowledgeArticle[];
  state: RowState;
  actions: ArticleRowActions;
}) {
  const dragIndex = state.draggingId === null ? -1 : articles.findIndex((article) => article.id === state.draggingId);
  const rows = useWindowRows<HTMLUListElement>({
    count: articles.length,
    estimateSize: () => ROW_HEIGHT,
    getItemKey: useCallback((index: number) => articles[index].id, [articles]),
    spacer: "li",
    keep: dragIndex < 0 ? null : dragIndex,
    urgent: false,
    overscan: ROW_OVERSCAN,
    far: "skip",
  });

  // A newly selected article out of view is brought near first, so it is drawn.
  const { virtualizer } = rows;
  const currentId = state.currentId;
  useEffect(() => {
    if (currentId === null) return;
    const index = articles.findIndex((article) => article.id === currentId);
    if (index >= 0 && outsideRange(rows, index)) virtualizer.scrollToIndex(index, { align: "auto" });
    // Only a new selection moves the list.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [currentId]);

  return (
    <ul
      ref={rows.bodyRef}
      aria-label={category.name}
      className="relative pb-1 before:absolute before:top-0 before:bottom-1 before:left-4 before:w-px before:bg-border"
    >
      {rows.before}
      {rows.indexes.map((index) => {
        const article = articles[index];
        return (
          <ArticleRow
            key={article.id}
            article={article}
            level={1}
            rowKey={`${category.id}:${article.id}`}
            state={state}
            actions={actions}
            index={index}
            measure={virtualizer.measureElement}
            hidden={index === dragIndex && outsideRange(rows, index)}
          />
        );
      })}
      {rows.after}
    </ul>
  );
});

export function CategoryBlock({
  entry,
  state,
  actions,
  children,
}: {
  entry: NavCategory;
  state: RowState;
  actions: CategoryActions;
  // The category's article list, shown while it is unfolded.
  children: ReactNode;
}) {
  const { category, expanded } = entry;
  const menu = useRowMenu(() => {});
  const highlighted = state.marker?.kind === "block" && state.marker.categoryId === category.id;
  const headerMarker = state.marker?.kind === "header" && state.marker.categoryId === category.id ? state.marker.position : null;

  const onBlockDragOver = (event: DragEvent<HTMLLIElement>) => {
    if (!carries(event, ARTICLE_DRAG_TYPE)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = "move";
    if (!highlighted) state.setMarker({ kind: "block", categoryId: category.id });
  };
  const onBlockDrop = (event: DragEvent<HTMLLIElement>) => {
    if (!carries(event, ARTICLE_DRAG_TYPE)) return;
    event.preventDefault();
    state.setMarker(null);
    const draggedId = event.dataTransfer.getData(ARTICLE_DRAG_TYPE);
    if (draggedId) actions.onDropArticle(draggedId, category.id);
  };
  const onHeaderDragOver = (event: DragEvent<HTMLDivElement>) => {
    // An article dragged over the header counts for the whole block.
    if (!carries(event, CATEGORY_DRAG_TYPE)) return;
    event.preventDefault();
    event.stopPropagation();
    event.dataTransfer.dropEffect = "move";
    const position = positionIn(event);
    if (headerMarker !== position) state.setMarker({ kind: "header", categoryId: category.id, position });
  };
  const onHeaderDrop = (event: DragEvent<HTMLDivElement>) => {
    if (!carries(event, CATEGORY_DRAG_TYPE)) return;
    event.preventDefault();
    event.stopPropagation();
    state.setMarker(null);
    const draggedId = event.dataTransfer.getData(CATEGORY_DRAG_TYPE);
    if (draggedId) actions.onDropCategory(draggedId, category.id, positionIn(event));
  };

  return (
    <li
      data-category-id={category.id}
      onDragEnter={onBlockDragOver}
      onDragOver={onBlockDragOver}
      onDrop={onBlockDrop}
      className={cn("rounded-md", highlighted && "bg-primary/10 ring-1 ring-primary/40")}
    >
      <div
        data-slot="category-header"
        draggable
        onDragStart={(event) => {
          event.dataTransfer.setData(CATEGORY_DRAG_TYPE, category.id);
          event.dataTransfer.effectAllowed = "move";
        }}
        onDragEnd={() => state.setMarker(null)}
        onDragEnter={onHeaderDragOver}
        onDragOver={onHeaderDragOver}
        onDrop={onHeaderDrop}
        onContextMenu={menu.openAt}
        className="group relative flex h-8 items-center rounded-md pr-1 hover:bg-accent"
      >
        <button
          type="button"
          aria-expanded={expanded}
          onClick={() => actions.onToggle(category)}
          className="flex h-full min-w-0 flex-1 items-center gap-1.5 rounded-md pl-2 text-left text-sm font-medium outline-none focus-visible:ring-2 focus-visible:ring-ring"
        >
          <ChevronRightIcon aria-hidden className={cn("size-4 shrink-0 text-muted-foreground transition-transform", expanded && "rotate-90")} />
          <CategoryIcon icon={category.icon} color={category.color} />
          <span className="min-w-0 flex-1 truncate">{category.name}</span>
        </button>
        <div className="opacity-0 transition-opacity group-focus-within:opacity-100 group-hover:opacity-100 has-[[data-popup-open]]:opacity-100">
          <RowMenu menu={menu} label={`More actions for ${category.name}`}>
            {() => (
              <DropdownMenuContent align="end">
                <DropdownMenuItem onClick={() => actions.onCreateArticle(category)}>Create Article</DropdownMenuItem>
                <DropdownMenuItem onClick={() => actions.onEdit(category)}>Rename Category</DropdownMenuItem>
                <DropdownMenuSeparator />
                <DropdownMenuItem variant="destructive" onClick={() => actions.onDelete(category)}>
                  Delete Category
                </DropdownMenuItem>
              </DropdownMenuContent>
            )}
          </RowMenu>
        </div>
        <DropLine position={headerMarker} />
      </div>
      {expanded && children}
    </li>
  );
}
