"use client";

import { UploadIcon } from "lucide-react";
import { useEffect, useState } from "react";
import { useFileDrop } from "@/components/common/use-file-drop";
import { Button } from "@/components/ui/button";
import { formatFileSize, percentReduced } from "@/lib/format";
import { COMPRESSION_LEVELS, type CompressionLevelId } from "@/lib/tools/compression-levels";
import { cn } from "@/lib/utils";

// What the image and video modes of the Media Compressor share.

export const messageOf = (error: unknown, fallback: string) => (error instanceof Error && error.message !== "" ? error.message : fallback);

// An object URL for as long as the blob is shown; made in the effect so a
// re-run effect never leaves a revoked URL on screen.
export function useObjectUrl(blob: Blob | null): string | null {
  const [url, setUrl] = useState<string | null>(null);
  useEffect(() => {
    if (!blob) {
      setUrl(null);
      return;
    }
    const made = URL.createObjectURL(blob);
    setUrl(made);
    return () => URL.revokeObjectURL(made);
  }, [blob]);
  return url;
}

export function DropZone({
  title,
  hint,
  accept,
  disabled,
  onFile,
  inputRef,
}: {
  title: string;
  hint: string;
  accept: readonly string[];
  disabled?: boolean;
  onFile: (file: File) => void;
  inputRef: React.RefObject<HTMLInputElement | null>;
}) {
  const { over, handlers } = useFileDrop((files) => {
    if (!disabled) onFile(files[0]);
  });
  return (
    <div
      data-slot="media-drop-zone"
      {...handlers}
      className={cn(
        "flex flex-col items-center gap-1 rounded-lg border border-dashed border-border p-4 text-center transition-colors",
        over && "border-primary bg-primary/5",
      )}
    >
      <button
        type="button"
        disabled={disabled}
        onClick={() => inputRef.current?.click()}
        className="flex flex-col items-center gap-1 rounded-md px-2 py-1 outline-none focus-visible:ring-2 focus-visible:ring-ring/40 disabled:opacity-50"
      >
        <UploadIcon className="size-6 text-muted-foreground" aria-hidden="true" />
        <span className="text-sm font-medium">{title}</span>
        <span className="text-xs text-muted-foreground">{hint}</span>
      </button>
      <input
        ref={inputRef}
        type="file"
        aria-label={title}
        accept={accept.join(",")}
        className="hidden"
        onChange={(event) => {
          const file = event.target.files?.[0];
          if (file) onFile(file);
        }}
      />
    </div>
  );
}

export function LevelPicker({ value, onChange, disabled }: { value: CompressionLevelId; onChange: (id: CompressionLevelId) => void; disabled?: boolean }) {
  const chosen = COMPRESSION_LEVELS.find((level) => level.id === value)!;
  return (
    <div className="flex flex-col gap-1.5">
      <p className="text-sm font-medium">Compression level</p>
      <div role="group" aria-label="Compression level" className="flex flex-wrap gap-1.5">
        {COMPRESSION_LEVELS.map((level) => (
          <Button
            key={level.id}
            size="sm"
            variant={level.id === value ? "default" : "outline"}
            aria-pressed={level.id === value}
            title={level.description}
            disabled={disabled}
            onClick={() => onChange(level.id)}
          >
            {level.label}
          </Button>
        ))}
      </div>
      <p className="text-xs text-muted-foreground">{chosen.description}</p>
    </div>
  );
}

export function SizeSummary({ originalBytes, compressedBytes }: { originalBytes: number; compressedBytes: number }) {
  const reduced = percentReduced(originalBytes, compressedBytes);
  return (
    <div data-slot="compression-summary" className="flex flex-wrap items-center gap-x-4 gap-y-1 text-sm">
      <span>Original: {formatFileSize(originalBytes)}</span>
      <span>Compressed: {formatFileSize(compressedBytes)}</span>
      {reduced > 0 ? <span className="font-medium text-success">{reduced}% smaller</span> : <span className="text-muted-foreground">No size reduction</span>}
    </div>
  );
}

export function ChosenFile({ file }: { file: File }) {
  return (
    <p data-slot="chosen-file" className="flex min-w-0 items-center gap-2 text-sm">
      <span className="min-w-0 truncate font-medium" title={file.name}>
        {file.name}
      </span>
      <span className="shrink-0 text-muted-foreground">{formatFileSize(file.size)}</span>
    </p>
  );
}

export function EmptyState({ lead }: { lead: string }) {
  return (
    <div className="rounded-lg border border-dashed border-border p-6 text-center">
      <p className="text-sm font-medium">{lead}</p>
      <p className="mt-1 text-sm text-muted-foreground">Everything runs locally in your browser. Nothing is uploaded anywhere.</p>
    </div>
  );
}
