"use client";

import { useSyncExternalStore } from "react";

// The page's one video compression session. Only the part the Toolbox reads
// when it opens lives here so far; the compressor fills in the rest.
export type VideoCompressStatus = "idle" | "working" | "done" | "cancelled" | "error";

export interface VideoCompressSessionState {
  status: VideoCompressStatus;
  downloaded: boolean;
}

type Listener = () => void;

const IDLE: VideoCompressSessionState = { status: "idle", downloaded: false };

let state = IDLE;
const listeners = new Set<Listener>();

export const videoCompressSessionStore = {
  getSnapshot: (): VideoCompressSessionState => state,
  getServerSnapshot: (): VideoCompressSessionState => IDLE,
  subscribe(listener: Listener): () => void {
    listeners.add(listener);
    return () => {
      listeners.delete(listener);
    };
  },
  // For the compressor (and tests) to report its state.
  replace(next: VideoCompressSessionState): void {
    state = next;
    for (const listener of [...listeners]) listener();
  },
};

export function useVideoCompressSession(): VideoCompressSessionState {
  return useSyncExternalStore(videoCompressSessionStore.subscribe, videoCompressSessionStore.getSnapshot, videoCompressSessionStore.getServerSnapshot);
}

// A compression that runs, or whose result is not saved yet, keeps the user's attention.
export const needsCompressorAttention = (session: VideoCompressSessionState) =>
  session.status === "working" || (session.status === "done" && !session.downloaded);
