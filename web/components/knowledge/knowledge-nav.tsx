"use client";

import { ArchiveIcon, LibraryIcon, PlusIcon, SettingsIcon, Trash2Icon, XIcon } from "lucide-react";
import { useDeferredValue, useEffect, useMemo, useRef, useState, type MouseEvent, type PointerEvent } from "react";
import { SearchInput } from "@/components/common/search-input";
import { Button } from "@/components/ui/button";
import { articleTitle } from "@/lib/knowledge/constants";
import { clampNavWidth } from "@/lib/knowledge/preferences";
import { articleSearchTexts, buildNavTree } from "@/lib/knowledge/tree";
import type { Selection } from "@/lib/suites/selection";
import type { KnowledgeArticle, KnowledgeCategory } from "@/lib/types/knowledge";
import { cn } from "@/lib/utils";
import { ArticleRow, CategoryArticles, CategoryBlock, type ArticleRowActions, type CategoryActions, type DropMarker, type RowState } from "./nav-tree";

export type KnowledgeView = "all" | "archive";

export const KNOWLEDGE_SEARCH_INPUT_ID = "knowledge-search-input";

export interface KnowledgeNavProps {
  liveArticles: readonly KnowledgeArticle[];
  archivedArticles: readonly KnowledgeArticle[];
  categories: readonly KnowledgeCategory[];
  view: KnowledgeView;
  onViewChange: (view: KnowledgeView) => void;
  selectedArticleId: string | null;

  expanded: ReadonlySet<string>;
  showEmpty: boolean;
  onToggleShowEmpty: () => void;
  width: number;
  // `done` once the pointer is let go.
  onWidthChange: (width: number, done: boolean) => void;
  revealCategoryId: string | null;

  selection: Selection;
  selectedCount: number;
  // With the article rows' ids in their shown order.
  onRowClick: (event: MouseEvent, article: KnowledgeArticle, shownIds: readonly string[]) => void;
  onClearSelection: () => void;
  onArchiveSelected: () => void;
  renamingId: string | null;
  articleActions: Omit<ArticleRowActions, "onRowClick">;
  categoryActions: CategoryActions;
  onNewCategory: () => void;

  onRestore: (article: KnowledgeArticle) => void;
  onDeleteForever: (article: KnowledgeArticle) => void;
}

export function KnowledgeNav(props: KnowledgeNavProps) {
  const { width, onWidthChange } = props;
  // Kept here, not in the workspace: a keystroke re-renders the navigation,
  // never the open article. It outlives a visit to the Archive.
  const [search, setSearch] = useState("");
  const drag = useRef<{ startX: number; startWidth: number; width: number } | null>(null);

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    event.preventDefault();
    event.currentTarget.setPointerCapture(event.pointerId);
    drag.current = { startX: event.clientX, startWidth: width, width };
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    if (!drag.current) return;
    const next = clampNavWidth(drag.current.startWidth + event.clientX - drag.current.startX);
    if (next === drag.current.width) return;
    drag.current.width = next;
    onWidthChange(next, false);
  };
  const onPointerUp = () => {
    if (!drag.current) return;
    onWidthChange(drag.current.width, true);
    drag.current = null;
  };

  return (
    <nav
      aria-label="Knowledge navigation"
      data-slot="knowledge-nav"
      style={{ width }}
      className="relative flex h-full shrink-0 flex-col border-r border-border bg-sidebar text-sidebar-foreground"
    >
      {props.view === "archive" ? <ArchiveView {...props} /> : <AllArticlesView {...props} search={search} onSearchChange={setSearch} />}
      <div
        role="separator"
        aria-orientation="vertical"
        aria-label="Resize navigation"
        aria-valuenow={width}
        data-slot="knowledge-nav-resize"
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerUp}
        onPointerCancel={onPointerUp}
        className="absolute top-0 -right-0.5 z-10 h-full w-1 cursor-col-resize touch-none hover:bg-primary/40"
      />
    </nav>
  );
}

function AllArticlesView(props: KnowledgeNavProps & { search: string; onSearchChange: (text: string) => void }) {
  const { liveArticles, categories, search, expanded, showEmpty, selection, revealCategoryId } = props;
  const [marker, setMarker] = useState<DropMarker | null>(null);
  const [draggingId, setDraggingId] = useState<string | null>(null);
  const list = useRef<HTMLDivElement>(null);
  // The field shows each keystroke at once; the tree follows when it can.
  const query = useDeferredValue(search);
  const tree = useMemo(
    () => buildNavTree({ articles: liveArticles, categories, search: query, expanded, showEmpty }),
    [liveArticles, categories, query, expanded, showEmpty],
  );
  // Ready before the first keystroke, made again only for changed articles.
  useEffect(() => {
    articleSearchTexts.prepare(liveArticles);
  }, [liveArticles]);

  useEffect(() => {
    if (revealCategoryId === null) return;
    list.current?.querySelector(`[data-category-id="${CSS.escape(revealCategoryId)}"]`)?.scrollIntoView({ block: "nearest" });
  }, [revealCategoryId]);

  // A newly selected article (a new one, a copy, one from a link) is brought into sight.
  const selectedArticleId = props.selectedArticleId;
  useEffect(() => {
    if (selectedArticleId === null) return;
    list.current?.querySelector(`[data-article-id="${CSS.escape(selectedArticleId)}"]`)?.scrollIntoView({ block: "nearest" });
  }, [selectedArticleId]);

  // Rows are redrawn only when what they show changes, not on each keystroke.
  const selectedIds = selection.selected;
  const currentId = props.selectedArticleId;
  const renamingId = props.renamingId;
  const sortedCategories = useMemo(() => [...categories].sort((a, b) => (a.order ?? 0) - (b.order ?? 0)), [categories]);
  const state = useMemo<RowState>(
    () => ({ selectedIds, currentId, draggingId, setDraggingId, renamingId, marker, setMarker, categories: sortedCategories }),
    [selectedIds, currentId, draggingId, renamingId, marker, sortedCategories],
  );
  const shownIds = useRef(tree.shownArticleIds);
  shownIds.current = tree.shownArticleIds;
  const { articleActions, onRowClick } = props;
  const rowActions = useMemo<ArticleRowActions>(
    () => ({ ...articleActions, onRowClick: (event, article) => onRowClick(event, article, shownIds.current) }),
    [articleActions, onRowClick],
  );

  return (
    <>
      <div className="flex flex-col gap-2 p-3 pb-2">
        <SearchInput
          id={KNOWLEDGE_SEARCH_INPUT_ID}
          value={search}
          onChange={props.onSearchChange}
          placeholder="Search knowledge..."
          aria-label="Search knowledge"
          className="h-8"
        />
        <Button variant="ghost" size="sm" className="justify-start bg-sidebar-accent text-sidebar-accent-foreground hover:bg-sidebar-accent" aria-pressed>
          <LibraryIcon /> All Articles
        </Button>
      </div>

      {props.selectedCount > 0 && (
        <div role="toolbar" aria-label="Selected articles" className="mx-3 mb-2 flex items-center gap-1 rounded-md border border-border bg-background p-1">
          <Button variant="ghost" size="sm" className="h-7 gap-1 px-1.5 text-xs [&_svg]:size-3.5" onClick={props.onClearSelection}>
            <XIcon /> Clear
          </Button>
          <span className="min-w-0 flex-1 truncate text-center text-xs font-medium">{`${props.selectedCount} selected`}</span>
          <Button variant="destructive" size="sm" className="h-7 gap-1 px-1.5 text-xs [&_svg]:size-3.5" onClick={props.onArchiveSelected}>
            <Trash2Icon /> Delete
          </Button>
        </div>
      )}

      <div
        ref={list}
        data-slot="knowledge-nav-list"
        data-search={query}
        data-scroll-box
        className="min-h-0 flex-1 overflow-y-auto px-2 pb-2"
        onDragLeave={(event) => {
          if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setMarker(null);
        }}
        onDrop={() => setMarker(null)}
      >
        {tree.pinned.length > 0 && (
          <section aria-label="Pinned" className="mb-2">
            <h2 className="px-2 py-1 text-xs font-medium tracking-wide text-muted-foreground uppercase">Pinned</h2>
            <ul>
              {tree.pinned.map((article) => (
                <ArticleRow key={article.id} article={article} level={0} rowKey={`pinned:${article.id}`} state={state} actions={rowActions} />
              ))}
            </ul>
          </section>
        )}

        <ul aria-label="Categories" className="flex flex-col gap-px">
          {tree.categories.map((entry) => (
            <CategoryBlock key={entry.category.id} entry={entry} state={state} actions={props.categoryActions}>
              <CategoryArticles category={entry.category} articles={entry.articles} state={state} actions={rowActions} />
            </CategoryBlock>
          ))}
          {tree.searching && tree.categories.length === 0 && (
            <li className="px-2 py-4 text-center text-xs text-muted-foreground">No articles match your search.</li>
          )}
        </ul>

        <div className="mt-1 flex items-center gap-1 px-1">
          <Button
            variant="link"
            size="sm"
            data-slot="show-empty-toggle"
            className="h-7 px-1 text-xs text-muted-foreground"
            onClick={props.onToggleShowEmpty}
          >
            {showEmpty ? "Hide empty categories" : "Show empty categories"}
          </Button>
          <Button variant="ghost" size="icon-sm" className="ml-auto size-7" aria-label="New category" onClick={props.onNewCategory}>
            <PlusIcon />
          </Button>
        </div>

        <section aria-label="Shared" className="mt-3 px-2">
          <h2 className="py-1 text-xs font-medium tracking-wide text-muted-foreground uppercase">Shared</h2>
          <p className="text-xs text-muted-foreground">Sharing isn&apos;t available yet.</p>
        </section>
      </div>

      <div className="flex flex-col gap-0.5 border-t border-border p-2">
        <Button variant="ghost" size="sm" className="justify-start" onClick={() => props.onViewChange("archive")}>
          <ArchiveIcon /> Archive
          <span className="ml-auto rounded-full bg-muted px-1.5 text-xs tabular-nums text-muted-foreground">{props.archivedArticles.length}</span>
        </Button>
        <Button variant="ghost" size="sm" className="justify-start" onClick={props.onNewCategory}>
          <SettingsIcon /> Settings
        </Button>
      </div>
    </>
  );
}

function ArchiveView({ archivedArticles, onViewChange, onRestore, onDeleteForever }: KnowledgeNavProps) {
  return (
    <>
      <div className="p-3 pb-2">
        <Button
          variant="ghost"
          size="sm"
          className="w-full justify-start bg-sidebar-accent text-sidebar-accent-foreground hover:bg-sidebar-accent"
          onClick={() => onViewChange("all")}
        >
          <ArchiveIcon /> Archive
          <span className="ml-auto rounded-full bg-background px-1.5 text-xs tabular-nums">{archivedArticles.length}</span>
        </Button>
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto px-2 pb-2">
        {archivedArticles.length === 0 ? (
          <p className="px-2 py-6 text-center text-sm text-muted-foreground">Nothing in the archive.</p>
        ) : (
          <ul aria-label="Archived articles" className="flex flex-col gap-1">
            {archivedArticles.map((article) => (
              <li key={article.id} data-article-id={article.id} className="rounded-md px-2 py-1.5 hover:bg-accent">
                <p className="truncate text-sm">{articleTitle(article.title)}</p>
                <div className="mt-0.5 flex gap-3 text-xs">
                  <button type="button" className="text-primary hover:underline" onClick={() => onRestore(article)}>
                    Restore
                  </button>
                  <button type="button" className="text-destructive hover:underline" onClick={() => onDeleteForever(article)}>
                    Delete Forever
                  </button>
                </div>
              </li>
            ))}
          </ul>
        )}
      </div>
    </>
  );
}
