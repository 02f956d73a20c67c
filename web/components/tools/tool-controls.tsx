"use client";

import { EraserIcon, ShuffleIcon } from "lucide-react";
import { useId, type ComponentProps, type ReactNode } from "react";
import { Button } from "@/components/ui/button";
import { fileFailureReason } from "@/lib/host/file-failure";
import { errorMessage } from "@/lib/error-message";
import { downloadBlob } from "@/lib/host/download";
import { toast } from "@/lib/toast";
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

export function ToolSelect({ className, ...props }: ComponentProps<"select">) {
  return <select className={cn(controlClass, "h-9 py-1", className)} {...props} />;
}

// A label above its control; the control receives the id.
export function ToolField({ label, children, className }: { label: string; children: (id: string) => ReactNode; className?: string }) {
  const id = useId();
  return (
    <div className={cn("flex min-w-0 flex-col gap-1.5", className)}>
      <label htmlFor={id} className="text-sm font-medium">
        {label}
      </label>
      {children(id)}
    </div>
  );
}

const TONES = {
  green: "border-success/30 bg-success/10 text-success",
  red: "border-destructive/30 bg-destructive/10 text-destructive",
  amber: "border-warning/30 bg-warning/10 text-warning",
  primary: "border-primary/30 bg-primary/10 text-primary",
  muted: "border-border bg-muted text-muted-foreground",
} as const;

export type BadgeTone = keyof typeof TONES;

export function ToolBadge({ tone, children, className, ...props }: ComponentProps<"span"> & { tone: BadgeTone }) {
  return (
    <span
      className={cn("inline-flex max-w-full items-center gap-1 rounded-md border px-1.5 py-0.5 text-xs font-medium", TONES[tone], className)}
      {...props}
    >
      {children}
    </span>
  );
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

// A failed write is told, never taken for a saved file.
export async function saveTextFile(text: string, fileName: string, type: string): Promise<boolean> {
  try {
    return await downloadBlob(new Blob([text], { type }), fileName);
  } catch (error) {
    toast.error(`Couldn't save ${fileName}: ${fileFailureReason(error)}`);
    return false;
  }
}
