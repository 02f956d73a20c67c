"use client";

import { PinIcon, Trash2Icon } from "lucide-react";
import { useCallback, useEffect, useRef, useState, type ClipboardEvent, type DragEvent, type ReactNode } from "react";
import { NotSaved } from "@/components/common/not-saved";
import { Button } from "@/components/ui/button";
import { NativeSelect } from "@/components/ui/native-select";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/components/ui/select";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { useAutosave } from "@/lib/autosave/use-autosave";
import { fileFailureReason } from "@/lib/host/file-failure";
import { formatRelativeTime } from "@/lib/format";
import { getEvidenceFileStore } from "@/lib/host/evidence-file-store";
import { carriesFiles } from "@/lib/knowledge/attachments";
import { ARTICLE_STATUS_LABELS } from "@/lib/knowledge/constants";
import { applyCommand, evidenceImageMarkdown, insertBlock, TOOLBAR_COMMANDS, type TextEdit } from "@/lib/knowledge/markdown-commands";
import { nowIso } from "@/lib/storage/types";
import { getKnowledgeSnapshot } from "@/lib/stores/knowledge-store";
import { toast } from "@/lib/toast";
import { ARTICLE_STATUSES, type ArticleStatus, type KnowledgeArticle, type KnowledgeCategory } from "@/lib/types/knowledge";
import { cn } from "@/lib/utils";
import { ArticleAttachments, useAttachmentOpener } from "./article-attachments";
import { CategoryIcon } from "./category-icon";
import { FormattingToolbar, type EditorViewMode, type FormattingCommand } from "./formatting-toolbar";
import { MarkdownPreview } from "./markdown-preview";

export const AUTOSAVE_DELAY_MS = 1_200;

export interface ArticleEditorProps {
  article: KnowledgeArticle;
  categories: readonly KnowledgeCategory[];
  // Resolves false (or rejects) when the article could not be stored.
  onChange: (article: KnowledgeArticle) => Promise<boolean> | void;
  // Opens the archive confirmation.
  onDelete: () => void;
  // The button that folds the navigation beside the editor, when it can fold.
  navToggle?: ReactNode;
}

interface Draft {
  id: string;
  title: string;
  content: string;
}

// The article as the store holds it now: saves merge into it, so changes
// made meanwhile (status, pin, attachments) are kept.
function storedArticle(id: string): KnowledgeArticle | undefined {
  return getKnowledgeSnapshot().articles.find((article) => article.id === id);
}

function firstImage(files: FileList | null | undefined): File | undefined {
  return [...(files ?? [])].find((file) => file.type.startsWith("image/"));
}

export function ArticleEditor({ article, categories, onChange, onDelete, navToggle }: ArticleEditorProps) {
  const [mode, setMode] = useState<EditorViewMode>("edit");
  const onChangeRef = useRef(onChange);
  onChangeRef.current = onChange;
  const fallback = useRef(article);
  fallback.current = article;

  const latest = useCallback((id: string) => storedArticle(id) ?? (fallback.current.id === id ? fallback.current : undefined), []);

  // Saves the typed text into the article as stored by then, so changes
  // made meanwhile (status, pin, attachments) are kept.
  const writeText = useCallback(
    async (id: string, text: Draft) => {
      const stored = latest(id);
      if (!stored) return true;
      return onChangeRef.current({ ...stored, title: text.title, content: text.content, updatedAt: nowIso() });
    },
    [latest],
  );
  const autosave = useAutosave<Draft>({ key: article.id, write: writeText, delay: AUTOSAVE_DELAY_MS });
  const textOf = (shownArticle: KnowledgeArticle): Draft =>
    autosave.unsaved(shownArticle.id) ?? { id: shownArticle.id, title: shownArticle.title, content: shownArticle.content };

  const [local, setLocal] = useState<Draft>(() => textOf(article));
  // Another article opened: start from its stored text, or from what was
  // typed in it and not stored yet.
  let shown = local;
  if (local.id !== article.id) {
    shown = textOf(article);
    setLocal(shown);
  }

  const textarea = useRef<HTMLTextAreaElement>(null);
  const imageInput = useRef<HTMLInputElement>(null);
  const draft = useRef<Draft>(shown);
  draft.current = shown;

  // A rename from the navigation, or the stored text read again, shows
  // unless typing here is not stored yet.
  useEffect(() => {
    if (autosave.unsaved(article.id) !== undefined) return;
    const current = draft.current;
    if (current.id === article.id && current.title === article.title && current.content === article.content) return;
    draft.current = { id: article.id, title: article.title, content: article.content };
    setLocal(draft.current);
  }, [autosave, article.id, article.title, article.content]);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (!(event.ctrlKey || event.metaKey) || event.altKey || event.key.toLowerCase() !== "s") return;
      event.preventDefault();
      void autosave.saveNow(draft.current.id, draft.current);
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [autosave]);

  const saveState = autosave.state.status;

  function changeText(next: Partial<Omit<Draft, "id">>) {
    const text = { ...draft.current, ...next };
    draft.current = text;
    setLocal(text);
    const stored = latest(text.id);
    if (stored && stored.title === text.title && stored.content === text.content) autosave.discard(text.id);
    else autosave.change(text.id, text);
  }

  function applyEdit(edit: TextEdit) {
    changeText({ content: edit.text });
    requestAnimationFrame(() => {
      const area = textarea.current;
      if (!area) return;
      area.focus();
      area.setSelectionRange(edit.selectionStart, edit.selectionEnd);
    });
  }

  function runCommand(command: keyof typeof TOOLBAR_COMMANDS) {
    const area = textarea.current;
    const text = draft.current.content;
    const start = area?.selectionStart ?? text.length;
    const end = area?.selectionEnd ?? text.length;
    applyEdit(applyCommand(text, start, end, TOOLBAR_COMMANDS[command]));
  }

  async function embedImage(file: File) {
    if (!file.type.startsWith("image/")) return;
    const articleId = draft.current.id;
    const id = crypto.randomUUID();
    try {
      await getEvidenceFileStore().write(id, file);
    } catch (error) {
      toast.error(`Couldn't add the image "${file.name}": ${fileFailureReason(error)}`);
      return;
    }
    const markdown = evidenceImageMarkdown(file.name, id);
    if (draft.current.id !== articleId) {
      // Another article was opened while the bytes were written.
      const stored = latest(articleId);
      if (stored) onChangeRef.current({ ...stored, content: insertBlock(stored.content, stored.content.length, stored.content.length, markdown).text, updatedAt: nowIso() });
      return;
    }
    const area = textarea.current;
    const text = draft.current.content;
    const start = area?.selectionStart ?? text.length;
    applyEdit(insertBlock(text, start, start, markdown));
  }

  function onPaste(event: ClipboardEvent<HTMLTextAreaElement>) {
    if (event.clipboardData.files.length === 0) return;
    const image = firstImage(event.clipboardData.files);
    event.preventDefault();
    if (image) void embedImage(image);
  }

  function onDrop(event: DragEvent<HTMLTextAreaElement>) {
    if (event.dataTransfer.files.length === 0) return;
    event.preventDefault();
    const image = firstImage(event.dataTransfer.files);
    if (image) void embedImage(image);
  }

  function saveField(change: Partial<KnowledgeArticle>) {
    const stored = latest(article.id) ?? article;
    onChange({ ...stored, ...change, updatedAt: nowIso() });
  }

  const opener = useAttachmentOpener();
  const openAttachment = opener.open;
  const openEvidence = useCallback((id: string, name: string) => openAttachment({ id, name, mimeType: "" }), [openAttachment]);
  const category = categories.find((candidate) => candidate.id === article.categoryId);

  return (
    <article data-slot="article-editor" aria-label="Article editor" className="@container/editor flex h-full min-w-0 flex-col">
      <header className="flex flex-col gap-2 border-b border-border px-4 py-3">
        <div className="flex items-center gap-2">
          {navToggle}
          <input
            aria-label="Title"
            title={shown.title}
            value={shown.title}
            placeholder="Untitled"
            onChange={(event) => changeText({ title: event.target.value })}
            className="min-w-0 flex-1 bg-transparent text-lg font-semibold outline-none placeholder:text-muted-foreground"
          />
          <span role="status" className="shrink-0 text-xs text-muted-foreground">
            {saveState === "failed" ? <NotSaved compact onRetry={() => void autosave.retry()} /> : saveState === "pending" || saveState === "saving" ? "Saving…" : "Saved"}
          </span>
          <Tooltip>
            <TooltipTrigger
              render={
                <Button
                  variant="ghost"
                  size="icon-sm"
                  aria-label={article.pinned ? "Unpin" : "Pin"}
                  aria-pressed={article.pinned}
                  onClick={() => saveField({ pinned: !(latest(article.id) ?? article).pinned })}
                />
              }
            >
              <PinIcon className={cn(article.pinned && "fill-tint-amber text-tint-amber")} />
            </TooltipTrigger>
            <TooltipContent>{article.pinned ? "Unpin" : "Pin to top"}</TooltipContent>
          </Tooltip>
          <Button variant="ghost" size="icon-sm" aria-label="Delete article" onClick={onDelete}>
            <Trash2Icon />
          </Button>
        </div>
        <div className="flex flex-wrap items-center gap-2 text-xs text-muted-foreground">
          <Select value={article.categoryId} onValueChange={(value) => typeof value === "string" && saveField({ categoryId: value })}>
            <SelectTrigger aria-label="Category" className="h-7 text-xs text-foreground">
              <SelectValue>
                {() =>
                  category ? (
                    <span className="flex items-center gap-1.5">
                      <CategoryIcon icon={category.icon} color={category.color} className="size-3.5" />
                      {category.name}
                    </span>
                  ) : (
                    "Category"
                  )
                }
              </SelectValue>
            </SelectTrigger>
            <SelectContent>
              {categories.map((option) => (
                <SelectItem key={option.id} value={option.id}>
                  <CategoryIcon icon={option.icon} color={option.color} className="size-4" />
                  {option.name}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
          <NativeSelect
            aria-label="Status"
            value={article.status}
            onChange={(event) => saveField({ status: event.target.value as ArticleStatus })}
            className="shrink-0"
            selectClassName="h-7 w-auto pl-2 text-xs"
          >
            {ARTICLE_STATUSES.map((status) => (
              <option key={status} value={status}>
                {ARTICLE_STATUS_LABELS[status]}
              </option>
            ))}
          </NativeSelect>
          <span>{`By ${article.author || "Unknown"} · Updated ${formatRelativeTime(article.updatedAt)}`}</span>
        </div>
      </header>

      <FormattingToolbar
        mode={mode}
        onModeChange={setMode}
        editor={textarea}
        onCommand={(command: FormattingCommand) => (command === "image" ? imageInput.current?.click() : runCommand(command))}
      />
      <input
        ref={imageInput}
        type="file"
        accept="image/*"
        hidden
        onChange={(event) => {
          const file = event.target.files?.[0];
          event.target.value = "";
          if (file) void embedImage(file);
        }}
      />

      {/* Split stacks its panes where two columns side by side would be too
          narrow to read. */}
      <div className={cn("flex min-h-0 flex-1", mode === "split" && "flex-col @xl/editor:flex-row")}>
        {mode !== "preview" && (
          <textarea
            ref={textarea}
            aria-label="Content"
            value={shown.content}
            placeholder="Write in Markdown…"
            spellCheck={false}
            onChange={(event) => changeText({ content: event.target.value })}
            onPaste={onPaste}
            // Accepting file drags is what lets the desktop host hand over the dropped files.
            onDragOver={(event) => carriesFiles(event) && event.preventDefault()}
            onDrop={onDrop}
            className={cn("min-h-0 min-w-0 flex-1 resize-none bg-transparent p-4 font-mono text-sm leading-relaxed outline-none", mode === "split" && "@xl/editor:w-1/2")}
          />
        )}
        {mode === "split" && <div aria-hidden className="h-px shrink-0 bg-border @xl/editor:h-auto @xl/editor:w-px" />}
        {mode !== "edit" && (
          <section aria-label="Preview" className={cn("min-h-0 min-w-0 flex-1 overflow-y-auto p-4", mode === "split" && "@xl/editor:w-1/2")}>
            <MarkdownPreview content={shown.content} onOpenEvidence={openEvidence} />
          </section>
        )}
      </div>

      <ArticleAttachments article={article} latest={latest} onChange={onChange} opener={opener} />
    </article>
  );
}
