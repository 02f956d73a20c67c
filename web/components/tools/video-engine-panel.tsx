"use client";

import { DownloadIcon } from "lucide-react";
import { Button } from "@/components/ui/button";
import { formatFileSize } from "@/lib/format";
import { ENGINE_DOWNLOAD_SIZE_BYTES } from "@/lib/tools/video-engine";
import { ToolError } from "./tool-controls";

export type EngineState = "checking" | "required" | "confirming" | "downloading" | "download-error" | "uninstalling" | "ready";

export const ENGINE_SIZE = formatFileSize(ENGINE_DOWNLOAD_SIZE_BYTES);
// Long labels wrap inside the tool's narrow column instead of widening it.
export const WRAPPING_LABEL = "h-auto min-h-8 max-w-full py-1.5 whitespace-normal";

export function ProgressBar({ percent, label }: { percent: number; label: string }) {
  return (
    <div role="progressbar" aria-label={label} aria-valuemin={0} aria-valuemax={100} aria-valuenow={percent} className="h-2 w-full overflow-hidden rounded-full bg-muted">
      <div className="h-full bg-primary transition-[width]" style={{ width: `${percent}%` }} />
    </div>
  );
}

export function EnginePanel({ state, fraction, error, online, onState, onDownload }: {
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
          {/* The failure names the file's whole address, one long word: it breaks anywhere to stay in the card. */}
          <div className="w-full min-w-0 wrap-anywhere">
            <ToolError>{error}</ToolError>
          </div>
          <Button size="sm" disabled={!online} onClick={onDownload}>
            Try again
          </Button>
        </>
      )}
    </div>
  );
}
