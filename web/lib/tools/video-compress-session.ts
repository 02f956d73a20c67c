"use client";

import { useSyncExternalStore } from "react";
import { formatFileSize, percentReduced } from "@/lib/format";
import { createStore, type Listener } from "@/lib/stores/store";
import { toast } from "@/lib/toast";
import type { CompressionLevelId } from "./compression-levels";
import { cancelCompression, clampFraction, COMPRESSION_FAILED, compressVideo } from "./video-engine";

// The page's one video compression. It lives at module level so it goes on
// while the user works on other pages; the shell's banner reads it.
export type VideoCompressStatus = "idle" | "working" | "done" | "cancelled" | "error";

export interface VideoCompressResult {
  blob: Blob;
  originalBytes: number;
  compressedBytes: number;
}

export interface VideoCompressSessionState {
  status: VideoCompressStatus;
  stage: string;
  progress: number;
  fileName: string | null;
  level: CompressionLevelId;
  result: VideoCompressResult | null;
  previewUrl: string | null;
  error: string | null;
  downloaded: boolean;
}

const IDLE: VideoCompressSessionState = {
  status: "idle",
  stage: "",
  progress: 0,
  fileName: null,
  level: "medium",
  result: null,
  previewUrl: null,
  error: null,
  downloaded: false,
};

const state = createStore<VideoCompressSessionState>(IDLE);
let generation = 0;
let cancelRequested = false;

// Every change is a new record, so subscribers can compare by identity.
function set(next: Partial<VideoCompressSessionState>) {
  state.update((current) => ({ ...current, ...next }));
}

function revokePreview() {
  const { previewUrl } = state.get();
  if (previewUrl) URL.revokeObjectURL(previewUrl);
}

// What a run that ended without a result says, in its notice and in the tool's card alike.
export function compressionNotice({ status, fileName, error }: Pick<VideoCompressSessionState, "status" | "fileName" | "error">) {
  if (status === "cancelled") return { kind: "info" as const, text: `Compression of "${fileName}" was cancelled.` };
  if (status === "error") return { kind: "error" as const, text: `Failed to compress "${fileName}": ${error ?? COMPRESSION_FAILED}` };
  return null;
}

export const progressPercent = (fraction: number) => Math.min(100, Math.round(clampFraction(fraction) * 100));

export const videoCompressSessionStore = {
  getSnapshot: (): VideoCompressSessionState => state.get(),
  getServerSnapshot: (): VideoCompressSessionState => IDLE,
  subscribe: (listener: Listener): (() => void) => state.subscribe(listener),

  start(file: File, level: CompressionLevelId): void {
    revokePreview();
    cancelRequested = false;
    const mine = ++generation;
    const current = () => mine === generation;
    const fileName = file.name;
    set({ ...IDLE, status: "working", stage: "Starting...", fileName, level });
    compressVideo(file, level, {
      onStage: (stage) => {
        if (current()) set({ stage });
      },
      onProgress: (fraction) => {
        if (current()) set({ progress: progressPercent(fraction) });
      },
    }).then(
      (result) => {
        if (!current()) return;
        set({ status: "done", result, previewUrl: URL.createObjectURL(result.blob) });
        toast.success(
          `"${fileName}" compressed: ${formatFileSize(result.compressedBytes)} (${percentReduced(result.originalBytes, result.compressedBytes)}% smaller)`,
        );
      },
      (failure: unknown) => {
        if (!current()) return;
        if (cancelRequested) {
          set({ status: "cancelled", error: null });
          toast.info(compressionNotice(state.get())!.text);
          return;
        }
        const message = failure instanceof Error && failure.message !== "" ? failure.message : COMPRESSION_FAILED;
        set({ status: "error", error: message });
        toast.error(compressionNotice(state.get())!.text);
      },
    );
  },

  cancel(): void {
    if (state.get().status !== "working") return;
    cancelRequested = true;
    cancelCompression();
  },

  // The user moved on (another clip, another level): the last run's notice goes.
  dismiss(): void {
    const { status } = state.get();
    if (status === "error" || status === "cancelled") set({ status: "idle", error: null });
  },

  markDownloaded(): void {
    set({ downloaded: true });
  },

  reset(): void {
    revokePreview();
    // A compression still running reports into nothing.
    generation += 1;
    state.set(IDLE);
  },

  // Lets component tests put the session in a given state without an engine.
  replace(next: Partial<VideoCompressSessionState>): void {
    generation += 1;
    state.set({ ...IDLE, ...next });
  },
};

export function useVideoCompressSession() {
  const session = useSyncExternalStore(videoCompressSessionStore.subscribe, videoCompressSessionStore.getSnapshot, videoCompressSessionStore.getServerSnapshot);
  return {
    ...session,
    start: videoCompressSessionStore.start,
    cancel: videoCompressSessionStore.cancel,
    markDownloaded: videoCompressSessionStore.markDownloaded,
    dismiss: videoCompressSessionStore.dismiss,
    reset: videoCompressSessionStore.reset,
  };
}

// A compression that runs, or whose result is not saved yet, keeps the user's attention.
export const needsCompressorAttention = (session: Pick<VideoCompressSessionState, "status" | "downloaded">) =>
  session.status === "working" || (session.status === "done" && !session.downloaded);
