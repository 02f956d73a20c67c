"use client";

import { FileIcon, FolderOpenIcon, Loader2Icon, Trash2Icon, UploadIcon, XIcon } from "lucide-react";
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { EvidenceAttachDialog } from "@/components/evidence/evidence-attach-dialog";
import { ItemThumbnail } from "@/components/evidence/kind-icon";
import { FormDialog, sameFormValues, useDiscardGuard } from "@/components/common/form-dialog";
import { Button } from "@/components/ui/button";
import { DialogContent, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { Input } from "@/components/ui/input";
import { NativeSelect } from "@/components/ui/native-select";
import { errorText } from "@/lib/evidence/actions";
import { formatFileSize } from "@/lib/format";
import { KANBAN_PRIORITIES, TASK_TYPES, addLabels, type KanbanCard, type KanbanPriority, type TaskType } from "@/lib/kanban/cards";
import { removeAttachmentFiles, uploadAttachment } from "@/lib/kanban/files";
import { useEvidence } from "@/lib/stores/use-evidence";
import { toast } from "@/lib/toast";
import type { FileAttachment } from "@/lib/types/knowledge";
import { shownThumbnail } from "@/lib/evidence/media";

export type TaskFields = Pick<KanbanCard, "title" | "notes" | "taskType" | "priority" | "labels" | "dueDate" | "evidenceIds" | "attachments">;

export const EMPTY_TASK: TaskFields = Object.freeze({
  title: "",
  notes: "",
  taskType: "Task",
  priority: "Medium",
  labels: [],
  dueDate: null,
  evidenceIds: [],
  attachments: [],
}) as TaskFields;

export interface TaskDialogProps {
  // Null while closed; the dialog starts from these fields each time it opens.
  initial: TaskFields | null;
  editing: boolean;
  onSave: (fields: TaskFields) => void;
  onClose: () => void;
  onDelete?: () => void;
}

export function TaskDialog({ initial, editing, onSave, onClose, onDelete }: TaskDialogProps) {
  const [uploading, setUploading] = useState(false);
  return (
    // Stays open while files upload, so no stored file is left without a card.
    <FormDialog open={initial !== null} onClose={onClose} canClose={!uploading}>
      {initial && (
        <TaskForm
          initial={initial}
          editing={editing}
          uploading={uploading}
          onUploadingChange={setUploading}
          onSave={onSave}
          onClose={onClose}
          onDelete={onDelete}
        />
      )}
    </FormDialog>
  );
}

const fieldClass =
  "h-9 w-full rounded-md border border-input bg-background px-3 text-sm outline-none focus-visible:ring-2 focus-visible:ring-ring";

function TaskForm({
  initial,
  editing,
  uploading,
  onUploadingChange: setUploading,
  onSave,
  onClose,
  onDelete,
}: {
  initial: TaskFields;
  editing: boolean;
  uploading: boolean;
  onUploadingChange: (uploading: boolean) => void;
  onSave: (fields: TaskFields) => void;
  onClose: () => void;
  onDelete?: () => void;
}) {
  const [fields, setFields] = useState<TaskFields>(initial);
  const [labelText, setLabelText] = useState("");
  const [pickerOpen, setPickerOpen] = useState(false);
  // Files stored while this dialog is open; a cancel deletes them again.
  const uploaded = useRef<FileAttachment[]>([]);
  const fileInput = useRef<HTMLInputElement>(null);
  const { evidenceItems } = useEvidence();

  const set = <K extends keyof TaskFields>(key: K, value: TaskFields[K]) => setFields((current) => ({ ...current, [key]: value }));
  const canSave = fields.title.trim() !== "" && !uploading;

  const dropFiles = (attachments: readonly FileAttachment[]) => {
    removeAttachmentFiles(attachments).catch((error) => toast.error(`Couldn't delete an attachment's file: ${errorText(error)}`));
  };

  const cancel = useDiscardGuard(labelText !== "" || !sameFormValues(fields, initial), onClose);
  // However the dialog closes without saving (cancel, Escape, the card moved
  // to the bin), the files uploaded in it go again.
  const saved = useRef(false);
  useEffect(
    () => () => {
      if (!saved.current) dropFiles(uploaded.current);
    },
    [],
  );

  const save = () => {
    if (!canSave) return;
    const final: TaskFields = {
      ...fields,
      title: fields.title.trim(),
      labels: addLabels(fields.labels, labelText),
      dueDate: fields.dueDate || null,
    };
    // Only now do removed files lose their bytes: a cancel keeps them.
    const kept = new Set(final.attachments.map((attachment) => attachment.id));
    const removed = [...initial.attachments, ...uploaded.current].filter((attachment) => !kept.has(attachment.id));
    saved.current = true;
    onSave(final);
    dropFiles(removed);
  };

  const commitLabels = (text: string) => {
    setFields((current) => ({ ...current, labels: addLabels(current.labels, text) }));
    setLabelText("");
  };

  const onLabelChange = (text: string) => {
    // A typed or pasted comma ends every label before it.
    const cut = text.lastIndexOf(",");
    if (cut < 0) {
      setLabelText(text);
      return;
    }
    setFields((current) => ({ ...current, labels: addLabels(current.labels, text.slice(0, cut)) }));
    setLabelText(text.slice(cut + 1).trimStart());
  };

  const onLabelKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") {
      event.preventDefault();
      commitLabels(labelText);
    } else if (event.key === "Backspace" && labelText === "" && fields.labels.length > 0) {
      event.preventDefault();
      set("labels", fields.labels.slice(0, -1));
    }
  };

  const upload = async (files: File[]) => {
    if (files.length === 0) return;
    setUploading(true);
    try {
      for (const file of files) {
        let attachment: FileAttachment;
        try {
          attachment = await uploadAttachment(file);
        } catch (error) {
          toast.error(`Couldn't upload "${file.name}": ${errorText(error)}`);
          return;
        }
        uploaded.current.push(attachment);
        setFields((current) => ({ ...current, attachments: [...current.attachments, attachment] }));
      }
    } finally {
      setUploading(false);
    }
  };

  return (
    <DialogContent className="max-h-[calc(100%-2rem)] overflow-y-auto sm:max-w-lg">
      <DialogHeader>
        <DialogTitle>{editing ? "Edit Task" : "New Task"}</DialogTitle>
      </DialogHeader>
      <div className="grid gap-3">
        <Input
          aria-label="Task title"
          placeholder="Task title"
          value={fields.title}
          autoFocus
          onChange={(event) => set("title", event.currentTarget.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter" && !event.shiftKey) {
              event.preventDefault();
              save();
            }
          }}
        />
        <textarea
          aria-label="Notes (optional)"
          placeholder="Notes (optional)"
          value={fields.notes}
          rows={3}
          onChange={(event) => set("notes", event.currentTarget.value)}
          className="min-h-16 w-full rounded-md border border-input bg-background px-3 py-2 text-sm outline-none focus-visible:ring-2 focus-visible:ring-ring"
        />
        <div className="grid grid-cols-3 gap-3">
          <label className="grid gap-1 text-sm font-medium">
            Type
            <NativeSelect value={fields.taskType} onChange={(event) => set("taskType", event.currentTarget.value as TaskType)}>
              {TASK_TYPES.map((type) => (
                <option key={type}>{type}</option>
              ))}
            </NativeSelect>
          </label>
          <label className="grid gap-1 text-sm font-medium">
            Priority
            <NativeSelect value={fields.priority} onChange={(event) => set("priority", event.currentTarget.value as KanbanPriority)}>
              {KANBAN_PRIORITIES.map((priority) => (
                <option key={priority}>{priority}</option>
              ))}
            </NativeSelect>
          </label>
          <label className="grid gap-1 text-sm font-medium">
            Due date
            <input
              type="date"
              className={fieldClass}
              data-empty={fields.dueDate ? undefined : ""}
              value={fields.dueDate ?? ""}
              onChange={(event) => set("dueDate", event.currentTarget.value || null)}
            />
          </label>
        </div>
        <div className="grid gap-1">
          <span className="text-sm font-medium" id="task-labels">
            Labels
          </span>
          <div className="flex min-h-9 flex-wrap items-center gap-1 rounded-md border border-input px-2 py-1">
            {fields.labels.map((label) => (
              <span key={label} className="inline-flex items-center gap-1 rounded bg-secondary px-1.5 py-0.5 text-xs">
                {label}
                <button
                  type="button"
                  aria-label={`Remove label ${label}`}
                  onClick={() => set("labels", fields.labels.filter((entry) => entry !== label))}
                  className="text-muted-foreground hover:text-foreground"
                >
                  <XIcon className="size-3" />
                </button>
              </span>
            ))}
            <input
              aria-labelledby="task-labels"
              value={labelText}
              placeholder={fields.labels.length === 0 ? "e.g. regression, blocker" : "Add label…"}
              onChange={(event) => onLabelChange(event.currentTarget.value)}
              onKeyDown={onLabelKeyDown}
              onBlur={() => commitLabels(labelText)}
              className="h-7 min-w-24 flex-1 bg-transparent text-sm outline-none"
            />
          </div>
        </div>
        <div className="grid gap-2">
          <span className="text-sm font-medium">Attachments</span>
          {(fields.attachments.length > 0 || fields.evidenceIds.length > 0) && (
            <ul className="grid gap-1" aria-label="Attachments">
              {fields.attachments.map((attachment) => (
                <li key={attachment.id} className="flex items-center gap-2 rounded-md border border-border px-2 py-1 text-sm">
                  {shownThumbnail(attachment.thumbnailDataUrl) ? (
                    <img src={shownThumbnail(attachment.thumbnailDataUrl)!} alt="" className="size-8 shrink-0 rounded object-cover" />
                  ) : (
                    <FileIcon aria-hidden className="size-4 shrink-0 text-muted-foreground" />
                  )}
                  <span className="min-w-0 flex-1 truncate">{attachment.name}</span>
                  <span className="shrink-0 text-xs text-muted-foreground">{formatFileSize(attachment.size)}</span>
                  <button
                    type="button"
                    aria-label={`Remove attachment ${attachment.name}`}
                    onClick={() => set("attachments", fields.attachments.filter((entry) => entry.id !== attachment.id))}
                    className="text-muted-foreground hover:text-foreground"
                  >
                    <XIcon className="size-4" />
                  </button>
                </li>
              ))}
              {fields.evidenceIds.map((id) => {
                const item = evidenceItems.find((entry) => entry.id === id);
                const name = item?.name ?? id;
                return (
                  <li key={id} data-evidence-id={id} className="flex items-center gap-2 rounded-md border border-border px-2 py-1 text-sm">
                    {item && <ItemThumbnail item={item} className="size-8" />}
                    <span className="min-w-0 flex-1 truncate">{name}</span>
                    <button
                      type="button"
                      aria-label={`Remove linked item ${name}`}
                      onClick={() => set("evidenceIds", fields.evidenceIds.filter((entry) => entry !== id))}
                      className="text-muted-foreground hover:text-foreground"
                    >
                      <XIcon className="size-4" />
                    </button>
                  </li>
                );
              })}
            </ul>
          )}
          <div className="flex flex-wrap gap-2">
            <input
              ref={fileInput}
              type="file"
              multiple
              hidden
              data-slot="task-upload-input"
              onChange={(event) => {
                const files = Array.from(event.currentTarget.files ?? []);
                event.currentTarget.value = "";
                void upload(files);
              }}
            />
            <Button type="button" variant="outline" size="sm" disabled={uploading} onClick={() => fileInput.current?.click()}>
              {uploading ? <Loader2Icon className="animate-spin" /> : <UploadIcon />}
              {uploading ? "Uploading…" : "Upload File"}
            </Button>
            <Button type="button" variant="outline" size="sm" onClick={() => setPickerOpen(true)}>
              <FolderOpenIcon />
              Browse Vault
            </Button>
          </div>
        </div>
      </div>
      <DialogFooter className="sm:justify-between">
        {editing && onDelete ? (
          <Button type="button" variant="ghost" className="text-destructive hover:text-destructive" onClick={onDelete}>
            <Trash2Icon />
            Delete task
          </Button>
        ) : (
          <span />
        )}
        <div className="flex gap-2">
          <Button type="button" variant="outline" disabled={uploading} onClick={cancel}>
            Cancel
          </Button>
          <Button type="button" disabled={!canSave} onClick={save}>
            {editing ? "Save" : "Add Task"}
          </Button>
        </div>
      </DialogFooter>
      <EvidenceAttachDialog
        open={pickerOpen}
        onOpenChange={setPickerOpen}
        attachedIds={fields.evidenceIds}
        showUpload={false}
        onConfirm={(ids) => set("evidenceIds", ids)}
      />
    </DialogContent>
  );
}
