"use client";

import { FileTextIcon, PanelLeftCloseIcon, PanelLeftOpenIcon } from "lucide-react";
import { Button } from "@/components/ui/button";
import { useSearchParams } from "next/navigation";
import { useEffect, useMemo, useRef, useState, type MouseEvent } from "react";
import { ConfirmDialog } from "@/components/common/confirm-dialog";
import { LoadFailure } from "@/components/common/load-failure";
import { fileFailureReason } from "@/lib/host/file-failure";
import { getEvidenceFileStore } from "@/lib/host/evidence-file-store";
import { activityMessages } from "@/lib/activity/messages";
import { articleCount, articleTitle } from "@/lib/knowledge/constants";
import { dropCategory, dropOnArticle, dropOnCategory, type DropPosition } from "@/lib/knowledge/drop";
import { makeKnowledgeId } from "@/lib/knowledge/ids";
import {
  forgetLastArticle,
  readLastArticle,
  readNavPreferences,
  storeExpanded,
  storeLastArticle,
  storeNavWidth,
  storeShowEmpty,
} from "@/lib/knowledge/preferences";
import { buildCategory, buildNewArticle, duplicateArticle, type ArticleTemplateChoice } from "@/lib/knowledge/records";
import { isArchivedArticle, isLiveArticle } from "@/lib/knowledge/tree";
import { logActivity } from "@/lib/stores/activity-store";
import { nowIso } from "@/lib/storage/types";
import { getSessionSnapshot } from "@/lib/stores/session-store";
import { useKnowledge } from "@/lib/stores/use-knowledge";
import { EMPTY_SELECTION, selectionClick, type Selection } from "@/lib/suites/selection";
import { toast } from "@/lib/toast";
import type { KnowledgeArticle, KnowledgeCategory } from "@/lib/types/knowledge";
import { ArticleEditor } from "./article-editor";
import { CategoryDialog } from "./category-dialog";
import { KNOWLEDGE_SEARCH_INPUT_ID, KnowledgeNav, type KnowledgeView } from "./knowledge-nav";
import { NewArticleDialog } from "./new-article-dialog";

interface NavState {
  width: number;
  expanded: ReadonlySet<string>;
  showEmpty: boolean;
}

const errorText = fileFailureReason;

// Shortcut letters type as usual in fields, and do nothing over an open dialog or menu.
function isTypingTarget(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable) return true;
  if (target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement) return true;
  return target.closest('[role="dialog"], [role="alertdialog"], [role="menu"]') !== null;
}

function unfoldIn(categories: KnowledgeCategory[], current: NavState, categoryId: string): NavState {
  if (current.expanded.has(categoryId) || !categories.some((category) => category.id === categoryId)) return current;
  const expanded = new Set(current.expanded).add(categoryId);
  storeExpanded(expanded);
  return { ...current, expanded };
}

export function KnowledgeWorkspace() {
  const requestedArticleId = useSearchParams().get("article");
  const {
    articles,
    categories,
    loaded,
    status,
    error,
    retry,
    saveArticle,
    removeArticle,
    saveCategory,
    removeCategory,
    reorderArticles,
    reorderCategories,
  } = useKnowledge();

  const [nav, setNav] = useState<NavState | null>(null);
  const [view, setView] = useState<KnowledgeView>("all");
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [navFolded, setNavFolded] = useState(false);
  const [selection, setSelection] = useState<Selection>(EMPTY_SELECTION);
  const [renamingId, setRenamingId] = useState<string | null>(null);
  const [revealCategoryId, setRevealCategoryId] = useState<string | null>(null);
  const [focusSearch, setFocusSearch] = useState(0);

  const [categoryDialog, setCategoryDialog] = useState<{ open: boolean; category: KnowledgeCategory | null }>({ open: false, category: null });
  const [newArticle, setNewArticle] = useState<{ open: boolean; categoryId: string | null }>({ open: false, categoryId: null });
  const [archiving, setArchiving] = useState<KnowledgeArticle | null>(null);
  const [archivingIds, setArchivingIds] = useState<string[] | null>(null);
  const [deletingForever, setDeletingForever] = useState<KnowledgeArticle | null>(null);
  const [deletingCategory, setDeletingCategory] = useState<KnowledgeCategory | null>(null);

  // Work that finishes later (copying attachment bytes) reads the store as it is then.
  const latestArticles = useRef(articles);
  latestArticles.current = articles;

  const liveArticles = useMemo(() => articles.filter(isLiveArticle), [articles]);
  const archivedArticles = useMemo(() => articles.filter(isArchivedArticle), [articles]);
  const selectedArticle = liveArticles.find((article) => article.id === selectedId) ?? null;
  const selectedLiveIds = liveArticles.filter((article) => selection.selected.has(article.id)).map((article) => article.id);

  const unfold = (current: NavState, categoryId: string) => unfoldIn(categories, current, categoryId);

  // Once the store has loaded: the stored preferences, and the article asked
  // for in the address, else the one opened last.
  useEffect(() => {
    if (!loaded || nav !== null) return;
    const stored = readNavPreferences(categories, articles);
    const isLive = (id: string | null) => id !== null && articles.some((article) => article.id === id && isLiveArticle(article));
    const initialId = isLive(requestedArticleId) ? requestedArticleId : isLive(stored.lastArticleId) ? stored.lastArticleId : null;
    let state: NavState = { width: stored.width, expanded: new Set(stored.expanded), showEmpty: stored.showEmpty };
    const initial = articles.find((article) => article.id === initialId);
    if (initial) state = unfoldIn(categories, state, initial.categoryId);
    setNav(state);
    setSelectedId(initialId);
    // Once per page (nav is set from then on): later changes of the store must
    // not reset the navigation.
  }, [loaded, nav, categories, articles, requestedArticleId]);

  useEffect(() => {
    if (focusSearch === 0) return;
    document.getElementById(KNOWLEDGE_SEARCH_INPUT_ID)?.focus();
  }, [focusSearch]);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && !event.altKey && event.key.toLowerCase() === "k") {
        event.preventDefault();
        setView("all");
        setFocusSearch((n) => n + 1);
        return;
      }
      if (event.ctrlKey || event.metaKey || event.altKey || isTypingTarget(event.target)) return;
      if (event.key === "n" || event.key === "N") {
        event.preventDefault();
        setNewArticle({ open: true, categoryId: null });
      } else if (event.key === "/") {
        event.preventDefault();
        setView("all");
        setFocusSearch((n) => n + 1);
      }
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);

  if (status === "failed") return <LoadFailure what="your knowledge articles" error={error} onRetry={retry} />;
  if (!loaded || nav === null) {
    return <div data-slot="knowledge-loading" className="h-[calc(100vh-6rem)] animate-pulse rounded-lg bg-muted md:h-[calc(100vh-7rem)]" />;
  }

  const navState: NavState = nav;
  const latest = (article: KnowledgeArticle) => articles.find((candidate) => candidate.id === article.id) ?? article;

  function select(article: KnowledgeArticle) {
    setSelectedId(article.id);
    // Functional: a copy is selected once its bytes are copied, after other changes maybe.
    setNav((current) => current && unfold(current, article.categoryId));
  }

  function openArticle(article: KnowledgeArticle) {
    select(article);
    storeLastArticle(article.id);
    saveArticle({ ...latest(article), viewedAt: nowIso() });
  }

  function onRowClick(event: MouseEvent, article: KnowledgeArticle, shownIds: readonly string[]) {
    const outcome = selectionClick(selection, shownIds, article.id, event);
    setSelection(outcome.selection);
    if (outcome.open) openArticle(article);
  }

  // Articles.
  function createArticle(template: ArticleTemplateChoice | null) {
    const article = buildNewArticle({
      id: makeKnowledgeId("kb"),
      template,
      chosenCategoryId: newArticle.categoryId,
      categories,
      articles,
      author: getSessionSnapshot()?.name,
      now: nowIso(),
    });
    void saveArticle(article).then((saved) => saved && logActivity(activityMessages.articleCreated(article.title)));
    select(article);
    storeLastArticle(article.id);
    setNewArticle({ open: false, categoryId: null });
  }

  function rename(article: KnowledgeArticle, title: string | null) {
    setRenamingId(null);
    if (title === null) return;
    const next = title.trim();
    const current = latest(article);
    if (next === "" || next === current.title) return;
    saveArticle({ ...current, title: next, updatedAt: nowIso() });
  }

  async function duplicate(article: KnowledgeArticle) {
    try {
      const { copy, skipped } = await duplicateArticle(latest(article), {
        id: makeKnowledgeId("kb"),
        now: nowIso(),
        files: getEvidenceFileStore(),
        newFileId: () => crypto.randomUUID(),
        articles: () => latestArticles.current,
      });
      void saveArticle(copy).then((saved) => saved && logActivity(activityMessages.articleDuplicated(copy.title)));
      select(copy);
      storeLastArticle(copy.id);
      if (skipped.length > 0) {
        toast.warning(`The copy has no "${skipped.map((attachment) => attachment.name).join('", "')}": the file couldn't be read.`);
      }
    } catch (error) {
      toast.error(`Couldn't duplicate "${articleTitle(article.title)}": ${errorText(error)}`);
    }
  }

  function move(article: KnowledgeArticle, categoryId: string) {
    const reorder = dropOnCategory(articles, article.id, categoryId);
    if (reorder) reorderArticles(reorder.categoryId, reorder.list);
  }

  function togglePin(article: KnowledgeArticle) {
    const current = latest(article);
    saveArticle({ ...current, pinned: !current.pinned, updatedAt: nowIso() });
  }

  function leaveArchived(ids: readonly string[]) {
    if (selectedId !== null && ids.includes(selectedId)) setSelectedId(null);
    const last = readLastArticle();
    if (last !== null && ids.includes(last)) forgetLastArticle();
  }

  function archive(article: KnowledgeArticle) {
    const current = latest(article);
    void saveArticle({ ...current, deletedAt: nowIso() }).then((saved) => saved && logActivity(activityMessages.articleArchived(current.title)));
    leaveArchived([current.id]);
  }

  function archiveSelected(ids: readonly string[]) {
    const now = nowIso();
    const chosen = ids.map((id) => articles.find((article) => article.id === id)).filter((article) => article !== undefined);
    leaveArchived(ids);
    // Told once the writes have landed, counting only those that did.
    void Promise.all(chosen.map((article) => saveArticle({ ...article, deletedAt: now }))).then((outcomes) => {
      const archived = outcomes.filter(Boolean).length;
      if (archived === 0) return;
      logActivity(activityMessages.articlesArchived(archived));
      toast.success(`Moved ${articleCount(archived)} to the Archive.`);
    });
    setSelection((current) => ({ anchor: current.anchor, selected: new Set() }));
  }

  function restore(article: KnowledgeArticle) {
    void saveArticle({ ...latest(article), deletedAt: null }).then((saved) => saved && logActivity(activityMessages.articleRestored(article.title)));
  }

  function deleteForever(article: KnowledgeArticle) {
    void removeArticle(article.id).then((removed) => removed && logActivity(activityMessages.articleDeletedForever(article.title)));
  }

  // Categories.
  function saveCategoryFromDialog(name: string, icon: string, color: string) {
    const editing = categoryDialog.category ? (categories.find((category) => category.id === categoryDialog.category!.id) ?? null) : null;
    const category = buildCategory(editing, { name, icon, color }, { id: makeKnowledgeId("cat"), now: nowIso(), categories });
    const saving = saveCategory(category);
    setCategoryDialog({ open: false, category: null });
    if (editing) return;
    void saving.then((saved) => saved && logActivity(activityMessages.categoryCreated(category.name)));
    // A new category shows at once, empty as it is.
    const expanded = new Set(navState.expanded).add(category.id);
    storeExpanded(expanded);
    if (!navState.showEmpty) storeShowEmpty(true);
    setNav({ ...navState, expanded, showEmpty: true });
    setView("all");
    setRevealCategoryId(category.id);
  }

  function deleteCategory(category: KnowledgeCategory) {
    void removeCategory(category.id).then((removed) => removed && logActivity(activityMessages.categoryDeleted(category.name)));
  }

  function toggleCategory(category: KnowledgeCategory) {
    const expanded = new Set(navState.expanded);
    if (!expanded.delete(category.id)) expanded.add(category.id);
    storeExpanded(expanded);
    setNav({ ...navState, expanded });
  }

  const archivingCount = archivingIds?.length ?? 0;

  return (
    <div
      data-slot="knowledge-workspace"
      className="flex h-[calc(100vh-6rem)] min-h-80 overflow-hidden rounded-lg border border-border bg-background md:h-[calc(100vh-7rem)]"
    >
      <h1 className="sr-only">Knowledge Hub</h1>
      {/* Folded, the navigation keeps its state and gives its width to the editor. */}
      <div data-slot="knowledge-nav-fold" className={navFolded && selectedArticle ? "hidden" : "contents"}>
        <KnowledgeNav
          liveArticles={liveArticles}
          archivedArticles={archivedArticles}
          categories={categories}
          view={view}
          onViewChange={setView}
          selectedArticleId={selectedArticle?.id ?? null}
          expanded={navState.expanded}
          showEmpty={navState.showEmpty}
          onToggleShowEmpty={() => {
            storeShowEmpty(!navState.showEmpty);
            setNav({ ...navState, showEmpty: !navState.showEmpty });
          }}
          width={navState.width}
          onWidthChange={(width, done) => {
            if (done) storeNavWidth(width);
            // Functional, as pointer moves can come faster than renders.
            setNav((current) => current && { ...current, width });
          }}
          revealCategoryId={revealCategoryId}
          selection={selection}
          selectedCount={selectedLiveIds.length}
          onRowClick={onRowClick}
          onClearSelection={() => setSelection((current) => ({ anchor: current.anchor, selected: new Set() }))}
          onArchiveSelected={() => setArchivingIds(selectedLiveIds)}
          renamingId={renamingId}
          articleActions={{
            onOpen: openArticle,
            onStartRename: (article) => setRenamingId(article.id),
            onRename: rename,
            onDuplicate: (article) => void duplicate(article),
            onMove: move,
            onTogglePin: togglePin,
            onArchive: setArchiving,
            onDropOnArticle: (draggedId: string, targetId: string, position: DropPosition) => {
              const reorder = dropOnArticle(articles, categories, draggedId, targetId, position);
              if (reorder) reorderArticles(reorder.categoryId, reorder.list);
            },
            canDropOn: (target) => categories.some((category) => category.id === target.categoryId),
          }}
          categoryActions={{
            onToggle: toggleCategory,
            onCreateArticle: (category) => setNewArticle({ open: true, categoryId: category.id }),
            onEdit: (category) => setCategoryDialog({ open: true, category }),
            onDelete: setDeletingCategory,
            onDropArticle: (draggedId, categoryId) => {
              const reorder = dropOnCategory(articles, draggedId, categoryId);
              if (reorder) reorderArticles(reorder.categoryId, reorder.list);
            },
            onDropCategory: (draggedId, targetId, position) => {
              const list = dropCategory(categories, draggedId, targetId, position);
              if (list) reorderCategories(list);
            },
          }}
          onNewCategory={() => setCategoryDialog({ open: true, category: null })}
          onRestore={restore}
          onDeleteForever={setDeletingForever}
        />
      </div>
      <section aria-label="Article" className="min-w-0 flex-1">
        {selectedArticle ? (
          <ArticleEditor
            navToggle={
              <Button
                variant="ghost"
                size="icon-sm"
                aria-label={navFolded ? "Show navigation" : "Hide navigation"}
                title={navFolded ? "Show navigation" : "Hide navigation"}
                aria-expanded={!navFolded}
                onClick={() => setNavFolded((folded) => !folded)}
              >
                {navFolded ? <PanelLeftOpenIcon /> : <PanelLeftCloseIcon />}
              </Button>
            }
            article={selectedArticle}
            categories={categories}
            onChange={saveArticle}
            onDelete={() => setArchiving(selectedArticle)}
          />
        ) : (
          <div className="flex h-full flex-col items-center justify-center gap-3 p-6 text-center text-sm text-muted-foreground">
            <FileTextIcon aria-hidden className="size-8" />
            <p>Select an article, or create a new one.</p>
          </div>
        )}
      </section>

      <CategoryDialog
        open={categoryDialog.open}
        onOpenChange={(open) => setCategoryDialog((current) => ({ ...current, open }))}
        category={categoryDialog.category}
        categories={categories}
        onSave={saveCategoryFromDialog}
      />
      <NewArticleDialog
        open={newArticle.open}
        onOpenChange={(open) => {
          if (!open) setNewArticle({ open: false, categoryId: null });
        }}
        onSelect={createArticle}
      />
      <ConfirmDialog
        open={archiving !== null}
        onOpenChange={(open) => !open && setArchiving(null)}
        title="Move this article to the Archive?"
        description={
          archiving
            ? `"${articleTitle(archiving.title)}" will move to the Archive, where it's kept for 30 days before permanent removal.`
            : ""
        }
        confirmLabel="Move to Archive"
        onConfirm={() => archiving && archive(archiving)}
      />
      <ConfirmDialog
        open={archivingIds !== null}
        onOpenChange={(open) => !open && setArchivingIds(null)}
        title={`Move ${articleCount(archivingCount)} to the Archive?`}
        description="These articles will move to the Archive, where they're kept for 30 days before permanent removal, same as archiving one at a time."
        confirmLabel="Move to Archive"
        onConfirm={() => archivingIds && archiveSelected(archivingIds)}
      />
      <ConfirmDialog
        open={deletingForever !== null}
        onOpenChange={(open) => !open && setDeletingForever(null)}
        title="Delete this article forever?"
        description={deletingForever ? `"${articleTitle(deletingForever.title)}" will be permanently deleted. This can't be undone.` : ""}
        confirmLabel="Delete Forever"
        onConfirm={() => deletingForever && deleteForever(deletingForever)}
      />
      <ConfirmDialog
        open={deletingCategory !== null}
        onOpenChange={(open) => !open && setDeletingCategory(null)}
        title="Delete this category?"
        description={
          deletingCategory
            ? `Articles in "${deletingCategory.name}" will keep their category reference, but it won't appear in the sidebar anymore.`
            : ""
        }
        confirmLabel="Delete"
        onConfirm={() => deletingCategory && deleteCategory(deletingCategory)}
      />
    </div>
  );
}
