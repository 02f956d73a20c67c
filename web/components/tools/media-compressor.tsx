"use client";

import { DownloadIcon, ImageIcon, Minimize2Icon, UploadIcon, VideoIcon } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useFileDrop } from "@/components/evidence/files-tab";
import { Button } from "@/components/ui/button";
import { formatFileSize, percentReduced } from "@/lib/format";
import { downloadBlob } from "@/lib/host/download";
import { COMPRESSION_LEVELS, DEFAULT_COMPRESSION_LEVEL, type CompressionLevelId } from "@/lib/tools/compression-levels";
import { acceptsExtension, compressedImageName, compressImage, IMAGE_EXTENSIONS, type CompressedImage } from "@/lib/tools/image-compress";
import { needsCompressorAttention, videoCompressSessionStore } from "@/lib/tools/video-compress-session";
import { toast } from "@/lib/toast";
import { cn } from "@/lib/utils";
import { ClearButton, ToolError } from "./tool-controls";

type Mode = "image" | "video";

const messageOf = (error: unknown, fallback: string) => (error instanceof Error && error.message !== "" ? error.message : fallback);

// An object URL for as long as the blob is shown; made in the effect so a
// re-run effect never leaves a revoked URL on screen.
function useObjectUrl(blob: Blob | null): string | null {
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

function EmptyState({ lead }: { lead: string }) {
  return (
    <div className="rounded-lg border border-dashed border-border p-6 text-center">
      <p className="text-sm font-medium">{lead}</p>
      <p className="mt-1 text-sm text-muted-foreground">Everything runs locally in your browser. Nothing is uploaded anywhere.</p>
    </div>
  );
}

function ImageMode() {
  const [file, setFile] = useState<File | null>(null);
  const [level, setLevel] = useState<CompressionLevelId>(DEFAULT_COMPRESSION_LEVEL);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [result, setResult] = useState<CompressedImage | null>(null);
  const inputRef = useRef<HTMLInputElement>(null);
  const originalUrl = useObjectUrl(file);
  const resultUrl = useObjectUrl(result?.blob ?? null);

  function choose(next: File) {
    if (!acceptsExtension(next.name, IMAGE_EXTENSIONS)) {
      setError(`Unsupported file type. Accepted formats: ${IMAGE_EXTENSIONS.join(", ")}`);
      return;
    }
    setFile(next);
    setResult(null);
    setError(null);
  }

  async function compress() {
    if (!file) return;
    setBusy(true);
    setError(null);
    try {
      setResult(await compressImage(file, level));
    } catch (failure) {
      setError(messageOf(failure, "Failed to compress image."));
    } finally {
      setBusy(false);
    }
  }

  async function save() {
    if (!file || !result) return;
    const name = compressedImageName(file.name, result.blob.type);
    try {
      await downloadBlob(result.blob, name);
    } catch (failure) {
      toast.error(`Couldn't save ${name}: ${messageOf(failure, "unknown error")}`);
    }
  }

  function clear() {
    setFile(null);
    setResult(null);
    setError(null);
    if (inputRef.current) inputRef.current.value = "";
  }

  return (
    <div className="flex flex-col gap-6 @xl:flex-row @xl:items-start">
      <div className="flex w-full shrink-0 flex-col gap-4 @xl:w-72">
        <DropZone title="Drop an image or click to browse" hint="JPG, PNG, WebP, GIF, BMP" accept={IMAGE_EXTENSIONS} disabled={busy} onFile={choose} inputRef={inputRef} />
        {file && (
          <p data-slot="chosen-file" className="flex min-w-0 items-center gap-2 text-sm">
            <span className="min-w-0 truncate font-medium" title={file.name}>
              {file.name}
            </span>
            <span className="shrink-0 text-muted-foreground">{formatFileSize(file.size)}</span>
          </p>
        )}
        <LevelPicker value={level} onChange={setLevel} disabled={busy} />
        {error !== null && <ToolError>{error}</ToolError>}
        <div className="flex flex-wrap items-center gap-2">
          <Button size="sm" disabled={busy || !file} onClick={() => void compress()}>
            <Minimize2Icon />
            {busy ? "Compressing…" : "Compress"}
          </Button>
          <ClearButton disabled={busy || (!file && !result)} onClear={clear} />
        </div>
      </div>
      <div className="flex min-w-0 flex-1 flex-col gap-3">
        {result && resultUrl ? (
          <>
            <SizeSummary originalBytes={result.originalBytes} compressedBytes={result.compressedBytes} />
            <div className="flex flex-wrap items-center gap-2">
              <Button size="sm" variant="outline" onClick={() => void save()}>
                <DownloadIcon />
                Download
              </Button>
              <span className="text-xs text-muted-foreground">
                {result.width} × {result.height}
              </span>
            </div>
            <img src={resultUrl} alt="Compressed preview" className="max-h-80 max-w-full self-start rounded-md border border-border object-contain" />
          </>
        ) : file && originalUrl ? (
          <img src={originalUrl} alt="Original preview" className="max-h-80 max-w-full self-start rounded-md border border-border object-contain" />
        ) : (
          <EmptyState lead="Compress screenshots and images for bug reports and uploads." />
        )}
      </div>
    </div>
  );
}

function VideoModeUnavailable() {
  return (
    <div data-slot="video-mode-unavailable" className="rounded-lg border border-dashed border-border p-6 text-center">
      <p className="text-sm font-medium">Video compression is not available yet.</p>
      <p className="mt-1 text-sm text-muted-foreground">Use the Image mode to shrink screenshots and images meanwhile.</p>
    </div>
  );
}

export function MediaCompressor() {
  const [mode, setMode] = useState<Mode>(() => (needsCompressorAttention(videoCompressSessionStore.getSnapshot()) ? "video" : "image"));
  return (
    <div className="flex flex-col gap-4">
      <div role="group" aria-label="Mode" className="flex gap-1.5">
        {(
          [
            ["image", "Image", ImageIcon],
            ["video", "Video", VideoIcon],
          ] as const
        ).map(([id, label, Icon]) => (
          <Button key={id} size="sm" variant={mode === id ? "default" : "outline"} aria-pressed={mode === id} onClick={() => setMode(id)}>
            <Icon />
            {label}
          </Button>
        ))}
      </div>
      {mode === "image" ? <ImageMode /> : <VideoModeUnavailable />}
    </div>
  );
}
