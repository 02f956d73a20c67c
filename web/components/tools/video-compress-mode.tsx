"use client";

import { DownloadIcon, Minimize2Icon } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { Button } from "@/components/ui/button";
import { downloadBlob } from "@/lib/host/download";
import { hostFileReason } from "@/lib/host/file-failure";
import { DEFAULT_COMPRESSION_LEVEL, type CompressionLevelId } from "@/lib/tools/compression-levels";
import { acceptsExtension, compressedName } from "@/lib/tools/image-compress";
import { compressionNotice, needsCompressorAttention, useVideoCompressSession } from "@/lib/tools/video-compress-session";
import { ACCEPTED_EXTENSIONS, downloadEngine, isEngineDownloaded, uninstallEngine } from "@/lib/tools/video-engine";
import { toast } from "@/lib/toast";
import { ChosenFile, DropZone, EmptyState, LevelPicker, messageOf, SizeSummary, useObjectUrl } from "./media-parts";
import { ClearButton, ToolError } from "./tool-controls";
import { useOnline } from "./use-online";
import { ENGINE_SIZE, EnginePanel, type EngineState, ProgressBar, WRAPPING_LABEL } from "./video-engine-panel";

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

export function VideoMode() {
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
  const notice = compressionNotice(session);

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
    session.dismiss();
  }

  function pickLevel(next: CompressionLevelId) {
    setLevel(next);
    session.dismiss();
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
          <LevelPicker value={level} onChange={pickLevel} disabled={working} />
          {error !== null && <ToolError>{error}</ToolError>}
          {notice?.kind === "error" && <ToolError>{notice.text}</ToolError>}
          {notice?.kind === "info" && (
            <p role="status" className="text-sm break-words text-muted-foreground">
              {notice.text}
            </p>
          )}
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
