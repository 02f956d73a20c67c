"use client";

import { DownloadIcon, Minimize2Icon } from "lucide-react";
import { useRef, useState } from "react";
import { Button } from "@/components/ui/button";
import { downloadBlob } from "@/lib/host/download";
import { hostFileReason } from "@/lib/host/file-failure";
import { DEFAULT_COMPRESSION_LEVEL, type CompressionLevelId } from "@/lib/tools/compression-levels";
import { acceptsExtension, compressedImageName, compressImage, IMAGE_EXTENSIONS, type CompressedImage } from "@/lib/tools/image-compress";
import { toast } from "@/lib/toast";
import { ChosenFile, DropZone, EmptyState, LevelPicker, messageOf, SizeSummary, useObjectUrl } from "./media-parts";
import { ClearButton, ToolError } from "./tool-controls";

export function ImageMode() {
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
      toast.error(`Couldn't save ${name}: ${hostFileReason(failure) ?? messageOf(failure, "unknown error")}`);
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
        {file && <ChosenFile file={file} />}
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
