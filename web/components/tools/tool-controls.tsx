"use client";

import { EraserIcon, ShuffleIcon } from "lucide-react";
import type { ComponentProps, ReactNode } from "react";
import { Button } from "@/components/ui/button";
import { fileFailureReason } from "@/lib/host/file-failure";
import { errorMessage } from "@/lib/error-message";
import { downloadBlob } from "@/lib/host/download";
import { toast } from "@/lib/toast";
import { heldNote } from "@/lib/tools/held-text";
import { ON_DEMAND_NOTE, previewNote, type TextPreview } from "@/lib/tools/text-preview";
import { cn } from "@/lib/utils";

export function ClearButton({ onClear, disabled = false, size = "sm" }: { onClear: () => void; disabled?: boolean; size?: "sm" | "default" }) {
  return (
    <Button variant="ghost" size={size} disabled={disabled} onClick={onClear}>
      <EraserIcon />
      Clear
    </Button>
  );
}

export function GenerateButton({ onGenerate, disabled, label = "Generate" }: { onGenerate: () => void; disabled?: boolean; label?: string }) {
  return (
    <Button size="sm" disabled={disabled} onClick={onGenerate}>
      <ShuffleIcon />
      {label}
    </Button>
  );
}

export function ToolIntro({ children }: { children: ReactNode }) {
  return <p className="text-sm text-muted-foreground">{children}</p>;
}

export function ToolError({ children }: { children: ReactNode }) {
  return (
    <p role="alert" className="text-sm break-words text-destructive">
      {children}
    </p>
  );
}

const controlClass =
  "w-full min-w-0 rounded-md border border-input bg-background px-3 py-2 text-sm outline-none transition-colors placeholder:text-muted-foreground focus-visible:border-ring focus-visible:ring-2 focus-visible:ring-ring/40 disabled:cursor-not-allowed disabled:opacity-50 aria-invalid:border-destructive aria-invalid:ring-destructive/30";

export function ToolTextArea({ className, mono = false, ...props }: ComponentProps<"textarea"> & { mono?: boolean }) {
  return <textarea spellCheck={false} className={cn(controlClass, "resize-y", mono && "font-mono text-xs", className)} {...props} />;
}

// Says how much of a long result a preview shows; nothing for a whole one.
export function PreviewNote({ preview, className }: { preview: TextPreview; className?: string }) {
  const note = previewNote(preview);
  if (note === null) return null;
  return (
    <p data-slot="preview-note" className={cn("text-xs text-muted-foreground", className)}>
      {note}
    </p>
  );
}

export function OnDemandNote() {
  return (
    <p data-slot="on-demand-note" className="text-xs text-muted-foreground">
      {ON_DEMAND_NOTE}
    </p>
  );
}

// Under a box that holds the start of a long paste: how much more is held,
// and a way to let it go.
export function HeldNote({ rest, onDrop, className }: { rest: string; onDrop: () => void; className?: string }) {
  if (rest === "") return null;
  return (
    <p data-slot="held-note" className={cn("flex flex-wrap items-center gap-x-2 text-xs text-muted-foreground", className)}>
      <span>{heldNote(rest)}</span>
      <Button variant="link" className="h-auto p-0 text-xs" onClick={onDrop}>
        Drop the rest
      </Button>
    </p>
  );
}

// A failed write is told, never taken for a saved file.
export async function saveTextFile(text: string, fileName: string, type: string): Promise<boolean> {
  try {
    return await downloadBlob(new Blob([text], { type }), fileName);
  } catch (error) {
    toast.error(`Couldn't save ${fileName}: ${fileFailureReason(error)}`);
    return false;
  }
}
