"use client";

import { DownloadIcon, ImageIcon, Minimize2Icon, UploadIcon, VideoIcon } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useFileDrop } from "@/components/evidence/files-tab";
import { Button } from "@/components/ui/button";
import { hostFileReason } from "@/lib/host/file-failure";
import { formatFileSize, percentReduced } from "@/lib/format";
import { downloadBlob } from "@/lib/host/download";
import { COMPRESSION_LEVELS, DEFAULT_COMPRESSION_LEVEL, type CompressionLevelId } from "@/lib/tools/compression-levels";
import { acceptsExtension, compressedImageName, compressedName, compressImage, IMAGE_EXTENSIONS, type CompressedImage } from "@/lib/tools/image-compress";
import { needsCompressorAttention, useVideoCompressSession, videoCompressSessionStore } from "@/lib/tools/video-compress-session";
import { ACCEPTED_EXTENSIONS, downloadEngine, ENGINE_DOWNLOAD_SIZE_BYTES, isEngineDownloaded, uninstallEngine } from "@/lib/tools/video-engine";
import { toast } from "@/lib/toast";
import { cn } from "@/lib/utils";
import { ClearButton, ToolError } from "./tool-controls";
import { useOnline } from "./use-online";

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

function ChosenFile({ file }: { file: File }) {
  return (
    <p data-slot="chosen-file" className="flex min-w-0 items-center gap-2 text-sm">
      <span className="min-w-0 truncate font-medium" title={file.name}>
        {file.name}
      </span>
      <span className="shrink-0 text-muted-foreground">{formatFileSize(file.size)}</span>
    </p>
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

type EngineState = "checking" | "required" | "confirming" | "downloading" | "download-error" | "uninstalling" | "ready";

const ENGINE_SIZE = formatFileSize(ENGINE_DOWNLOAD_SIZE_BYTES);
// Long labels wrap inside the tool's narrow column instead of widening it.
const WRAPPING_LABEL = "h-auto min-h-8 max-w-full py-1.5 whitespace-normal";

function ProgressBar({ percent, label }: { percent: number; label: string }) {
  return (
    <div role="progressbar" aria-label={label} aria-valuemin={0} aria-valuemax={100} aria-valuenow={percent} className="h-2 w-full overflow-hidden rounded-full bg-muted">
      <div className="h-full bg-primary transition-[width]" style={{ width: `${percent}%` }} />
    </div>
  );
}

function EnginePanel({ state, fraction, error, online, onState, onDownload }: {
  state: Exclude<EngineState, "ready">;
  fraction: number;
  error: string | null;
  online: boolean;
  onState: (state: EngineState) => void;
  onDownload: () => void;
}) {
  const percent = Math.round(fraction * 100);
  return (
    <div data-slot="engine-panel" className="flex flex-col items-start gap-3 rounded-lg border border-border p-4 text-sm">
      {state === "checking" && <p className="text-muted-foreground">Checking for the compression engine…</p>}
      {state === "uninstalling" && <p className="text-muted-foreground">Removing the compression engine…</p>}
      {state === "required" && (
        <>
          <p className="font-medium">Compression engine required</p>
          <p className="text-muted-foreground">
            {`This tool compresses video locally using a ~${ENGINE_SIZE}engine that isn't bundled with the app. It downloads once and is cached for fully offline use afterwards.`}
          </p>
          {online ? (
            <Button size="sm" className={WRAPPING_LABEL} onClick={() => onState("confirming")}>
              <DownloadIcon />
              {`Download engine (${ENGINE_SIZE})`}
            </Button>
          ) : (
            <p className="text-muted-foreground">Internet connection is required for this one-time download.</p>
          )}
        </>
      )}
      {state === "confirming" && (
        <>
          <p className="font-medium">{`Download ~${ENGINE_SIZE}?`}</p>
          <p className="text-muted-foreground">
            This downloads the video compression engine once, over your current internet connection. It&apos;s cached afterwards so future compressions work fully offline.
          </p>
          <div className="flex gap-2">
            <Button size="sm" onClick={onDownload}>
              Yes, download
            </Button>
            <Button size="sm" variant="outline" onClick={() => onState("required")}>
              Cancel
            </Button>
          </div>
        </>
      )}
      {state === "downloading" && (
        <>
          <p className="font-medium">Downloading engine…</p>
          <ProgressBar percent={percent} label="Engine download" />
          <p className="text-muted-foreground">{percent}%</p>
        </>
      )}
      {state === "download-error" && (
        <>
          <p className="font-medium">Download failed</p>
          <ToolError>{error}</ToolError>
          <Button size="sm" disabled={!online} onClick={onDownload}>
            Try again
          </Button>
        </>
      )}
    </div>
  );
}

// A removed player keeps its media pipeline (decoders, threads) until it is
// collected; every compression shows two, so each lets its own go on unmount.
// The chosen clip's player loads nothing until it is played: tearing down a
// pipeline that is still starting on a blob (a new clip chosen, or the player
// hidden by Compress) can lock up the web view's media engine, and with it
// the whole window.
function VideoPreview({ src, label, preload }: { src: string; label: string; preload: "none" | "metadata" }) {
  const ref = useRef<HTMLVideoElement>(null);
  useEffect(() => {
    const video = ref.current;
    return () => {
      if (!video) return;
      video.pause();
      video.removeAttribute("src");
      video.load();
    };
  }, []);
  return <video ref={ref} src={src} controls preload={preload} aria-label={label} className="max-h-80 max-w-full self-start rounded-md border border-border" />;
}

function VideoMode() {
  const session = useVideoCompressSession();
  const online = useOnline();
  const [engine, setEngine] = useState<EngineState>("checking");
  const [fraction, setFraction] = useState(0);
  const [downloadError, setDownloadError] = useState<string | null>(null);
  const [confirmRemove, setConfirmRemove] = useState(false);
  const [file, setFile] = useState<File | null>(null);
  const [level, setLevel] = useState<CompressionLevelId>(() => (session.status === "idle" ? DEFAULT_COMPRESSION_LEVEL : session.level));
  const [error, setError] = useState<string | null>(null);
  const inputRef = useRef<HTMLInputElement>(null);
  const working = session.status === "working";
  const chosenUrl = useObjectUrl(file && !working && session.status !== "done" ? file : null);
  const attention = needsCompressorAttention(session);

  useEffect(() => {
    let live = true;
    isEngineDownloaded().then(
      (present) => live && setEngine(present ? "ready" : "required"),
      () => live && setEngine("required"),
    );
    return () => {
      live = false;
    };
  }, []);

  // An unsaved or unfinished result lives only in this page: ask before it goes.
  useEffect(() => {
    if (!attention) return;
    const ask = (event: BeforeUnloadEvent) => {
      event.preventDefault();
      event.returnValue = "";
    };
    window.addEventListener("beforeunload", ask);
    return () => window.removeEventListener("beforeunload", ask);
  }, [attention]);

  async function download() {
    setEngine("downloading");
    setFraction(0);
    setDownloadError(null);
    try {
      await downloadEngine(setFraction);
      setEngine("ready");
    } catch (failure) {
      setDownloadError(messageOf(failure, "Failed to download the compression engine."));
      setEngine("download-error");
    }
  }

  async function remove() {
    setConfirmRemove(false);
    setEngine("uninstalling");
    try {
      await uninstallEngine();
    } catch {
      // Whatever is left is checked again at the next visit.
    }
    setEngine("required");
  }

  function choose(next: File) {
    if (!acceptsExtension(next.name, ACCEPTED_EXTENSIONS)) {
      setError(`Unsupported file type. Accepted formats: ${ACCEPTED_EXTENSIONS.join(", ")}`);
      return;
    }
    setFile(next);
    setError(null);
  }

  function clear() {
    setFile(null);
    setError(null);
    session.reset();
    if (inputRef.current) inputRef.current.value = "";
  }

  async function save() {
    const { result, fileName } = session;
    if (!result || fileName === null) return;
    const name = compressedName(fileName, "mp4");
    try {
      if (await downloadBlob(result.blob, name)) session.markDownloaded();
    } catch (failure) {
      toast.error(`Couldn't save ${name}: ${hostFileReason(failure) ?? messageOf(failure, "unknown error")}`);
    }
  }

  if (engine !== "ready") {
    return <EnginePanel state={engine} fraction={fraction} error={downloadError} online={online} onState={setEngine} onDownload={() => void download()} />;
  }

  return (
    <div className="flex flex-col gap-6">
      <div className="flex flex-col gap-6 @xl:flex-row @xl:items-start">
        <div className="flex w-full shrink-0 flex-col gap-4 @xl:w-72">
          <DropZone title="Drop a video or click to browse" hint="MP4, MOV, AVI, MKV" accept={ACCEPTED_EXTENSIONS} disabled={working} onFile={choose} inputRef={inputRef} />
          {file && <ChosenFile file={file} />}
          <LevelPicker value={level} onChange={setLevel} disabled={working} />
          {error !== null && <ToolError>{error}</ToolError>}
          <div className="flex flex-wrap items-center gap-2">
            <Button size="sm" disabled={working || !file} onClick={() => file && session.start(file, level)}>
              <Minimize2Icon />
              {working ? "Compressing…" : "Compress"}
            </Button>
            {working ? (
              <Button size="sm" variant="outline" onClick={session.cancel}>
                Cancel
              </Button>
            ) : (
              <ClearButton disabled={!file && !session.result} onClear={clear} />
            )}
          </div>
          {working && (
            <div data-slot="compression-progress" className="flex flex-col gap-1.5 text-sm">
              <ProgressBar percent={session.progress} label="Compression progress" />
              <p>{session.progress > 0 ? `${session.stage} ${session.progress}%` : session.stage}</p>
              <p className="text-xs text-muted-foreground">Feel free to switch tools or browse elsewhere. This keeps running and we&apos;ll notify you when it&apos;s done.</p>
            </div>
          )}
        </div>
        <div className="flex min-w-0 flex-1 flex-col gap-3">
          {session.status === "done" && session.result && session.previewUrl ? (
            <>
              <SizeSummary originalBytes={session.result.originalBytes} compressedBytes={session.result.compressedBytes} />
              <div className="flex flex-wrap items-center gap-2">
                <Button size="sm" variant="outline" onClick={() => void save()}>
                  <DownloadIcon />
                  Download
                </Button>
              </div>
              {!session.downloaded && <p className="text-sm text-warning">Not saved yet. Download it before closing the app.</p>}
              <VideoPreview src={session.previewUrl} label="Compressed video" preload="metadata" />
            </>
          ) : chosenUrl ? (
            <VideoPreview src={chosenUrl} label="Chosen video" preload="none" />
          ) : working ? (
            <div className="rounded-lg border border-dashed border-border p-6 text-center">
              <p className="text-sm font-medium">{`Compressing "${session.fileName}"...`}</p>
            </div>
          ) : (
            <EmptyState lead="Compress large screen recordings for bug reports and uploads." />
          )}
        </div>
      </div>
      <div className="flex flex-col items-start gap-2 border-t border-border pt-4 text-sm">
        {confirmRemove ? (
          <>
            <p>{`Remove the downloaded compression engine (${ENGINE_SIZE})? You'll need to download it again to compress another video.`}</p>
            <div className="flex gap-2">
              <Button size="sm" variant="destructive" onClick={() => void remove()}>
                Remove
              </Button>
              <Button size="sm" variant="outline" onClick={() => setConfirmRemove(false)}>
                Cancel
              </Button>
            </div>
          </>
        ) : (
          <Button size="sm" variant="ghost" className={WRAPPING_LABEL} disabled={working} onClick={() => setConfirmRemove(true)}>
            {`Remove downloaded engine (${ENGINE_SIZE})`}
          </Button>
        )}
      </div>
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
      {mode === "image" ? <ImageMode /> : <VideoMode />}
    </div>
  );
}
