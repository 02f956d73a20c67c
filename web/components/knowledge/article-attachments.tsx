"use client";

import { DownloadIcon, FileIcon, UploadIcon, XIcon } from "lucide-react";
import { useCallback, useRef, useState, type ReactNode } from "react";
import { Button } from "@/components/ui/button";
import { fileFailureReason } from "@/lib/host/file-failure";
import { evidenceKindFor, generateThumbnail, typedBlob } from "@/lib/evidence/media";
import { downloadBlob } from "@/lib/host/download";
import { getEvidenceFileStore } from "@/lib/host/evidence-file-store";
import { attachmentRecord, carriesFiles, inlineViewFor } from "@/lib/knowledge/attachments";
import { nowIso } from "@/lib/storage/types";
import { toast } from "@/lib/toast";
import type { FileAttachment, KnowledgeArticle } from "@/lib/types/knowledge";
import { AttachmentViewer, type OpenedFile } from "./attachment-viewer";

export const ATTACHMENT_INPUT_ID = "knowledge-attachment-input";

const errorText = fileFailureReason;

type FileRef = Pick<FileAttachment, "id" | "name" | "mimeType">;

async function readBytes(file: FileRef): Promise<Blob | null> {
  try {
    return await getEvidenceFileStore().read(file.id);
  } catch {
    // Missing bytes: the file can't be opened or downloaded.
    return null;
  }
}

async function download(file: FileRef, blob?: Blob | null) {
  const bytes = blob ?? (await readBytes(file));
  if (!bytes) return;
  try {
    await downloadBlob(typedBlob(bytes, file.mimeType, file.name), file.name);
  } catch (error) {
    toast.error(`Couldn't save "${file.name}": ${errorText(error)}`);
  }
}

export interface AttachmentOpener {
  open: (file: FileRef) => void;
  download: (file: FileRef) => void;
  viewer: ReactNode;
}

// Inert kinds show inside the app, typed by their kind and never by the
// record's type; anything that could run (HTML, SVG, the rest) or whose type
// and name disagree is only downloaded.
export function useAttachmentOpener(): AttachmentOpener {
  const [opened, setOpened] = useState<(OpenedFile & { file: FileRef }) | null>(null);
  const open = useCallback((file: FileRef) => {
    void (async () => {
      const bytes = await readBytes(file);
      if (!bytes) return;
      const view = inlineViewFor(file.mimeType, file.name);
      if (view === null) return download(file, bytes);
      setOpened({ file, name: file.name, kind: view.kind, blob: new Blob([bytes], { type: view.type }) });
    })();
  }, []);
  const viewer = <AttachmentViewer file={opened} onClose={() => setOpened(null)} onDownload={() => opened && void download(opened.file, opened.blob)} />;
  return { open, download: (file) => void download(file), viewer };
}

export interface ArticleAttachmentsProps {
  article: KnowledgeArticle;
  // The article as stored now, so a save after slow work keeps other changes.
  latest: (id: string) => KnowledgeArticle | undefined;
  onChange: (article: KnowledgeArticle) => void;
  opener: AttachmentOpener;
}

export function ArticleAttachments({ article, latest, onChange, opener }: ArticleAttachmentsProps) {
  const input = useRef<HTMLInputElement>(null);
  const [dragOver, setDragOver] = useState(false);

  async function attach(files: File[]) {
    if (files.length === 0) return;
    const articleId = article.id;
    const store = getEvidenceFileStore();
    const added: FileAttachment[] = [];
    for (const file of files) {
      const kind = evidenceKindFor(file.type, file.name);
      const id = crypto.randomUUID();
      const thumbnail = await generateThumbnail(file, kind).catch(() => null);
      try {
        await store.write(id, file);
      } catch (error) {
        toast.error(`Couldn't attach "${file.name}": ${errorText(error)}`);
        continue;
      }
      added.push(attachmentRecord(id, file, thumbnail));
    }
    if (added.length === 0) return;
    const stored = latest(articleId);
    if (!stored) return;
    onChange({ ...stored, attachments: [...stored.attachments, ...added], updatedAt: nowIso() });
  }

  async function remove(attachment: FileAttachment) {
    const stored = latest(article.id) ?? article;
    onChange({ ...stored, attachments: stored.attachments.filter((candidate) => candidate.id !== attachment.id), updatedAt: nowIso() });
    await getEvidenceFileStore()
      .remove(attachment.id)
      .catch(() => {});
  }

  return (
    <div data-slot="article-attachments" className="flex flex-wrap items-center gap-2 border-t border-border px-4 py-2">
      <button
        type="button"
        onClick={() => input.current?.click()}
        onDragOver={(event) => {
          if (!carriesFiles(event)) return;
          event.preventDefault();
          setDragOver(true);
        }}
        onDragLeave={() => setDragOver(false)}
        onDrop={(event) => {
          event.preventDefault();
          setDragOver(false);
          void attach([...event.dataTransfer.files]);
        }}
        className={`inline-flex h-7 items-center gap-1.5 rounded-md border border-dashed px-2 text-xs text-muted-foreground outline-none hover:text-foreground focus-visible:ring-2 focus-visible:ring-ring ${dragOver ? "border-primary bg-accent" : "border-border"}`}
      >
        <UploadIcon aria-hidden className="size-3.5" />
        Attach files
      </button>
      <input
        ref={input}
        id={ATTACHMENT_INPUT_ID}
        type="file"
        multiple
        hidden
        onChange={(event) => {
          const files = [...(event.target.files ?? [])];
          event.target.value = "";
          void attach(files);
        }}
      />
      {article.attachments.length > 0 && (
        <ul aria-label="Attachments" className="flex min-w-0 flex-wrap items-center gap-1.5">
          {article.attachments.map((attachment) => (
            <li key={attachment.id} className="flex max-w-56 items-center gap-0.5 rounded-md border border-border bg-muted/40 pl-2 text-xs">
              <button
                type="button"
                onClick={() => opener.open(attachment)}
                title={attachment.name}
                className="inline-flex min-w-0 items-center gap-1 outline-none hover:underline focus-visible:ring-2 focus-visible:ring-ring"
              >
                <FileIcon aria-hidden className="size-3.5 shrink-0" />
                <span className="truncate">{attachment.name}</span>
              </button>
              <Button variant="ghost" size="icon-sm" className="size-6" aria-label={`Download ${attachment.name}`} onClick={() => opener.download(attachment)}>
                <DownloadIcon />
              </Button>
              <Button variant="ghost" size="icon-sm" className="size-6" aria-label={`Remove ${attachment.name}`} onClick={() => void remove(attachment)}>
                <XIcon />
              </Button>
            </li>
          ))}
        </ul>
      )}
      {opener.viewer}
    </div>
  );
}
