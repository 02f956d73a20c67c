"use client";

import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import { registerPendingWrite, type PendingFlush } from "@/lib/host/pending-writes";
import { createAutosave, type Autosave, type AutosaveState, type AutosaveWrite } from "./autosave";

const IDLE_STATE: AutosaveState = Object.freeze({ status: "idle" });
const serverState = () => IDLE_STATE;

export interface UseAutosaveOptions<V> {
  // The record the editor has open: when it changes, what was typed in the
  // one before is written to that one at once.
  key: string | null;
  write: AutosaveWrite<V>;
  delay: number;
}

export interface UseAutosave<V> extends Omit<Autosave<V>, "getState" | "subscribe" | "dispose"> {
  // The state for the open record; another record's state shows as idle.
  state: AutosaveState;
}

// Registers a flush while the calling component is mounted, so closing the
// window, a reload or leaving the page writes what it holds first.
export function usePendingWrite(flush: PendingFlush): void {
  const latest = useRef(flush);
  latest.current = flush;
  useEffect(() => {
    const run = () => latest.current();
    const unregister = registerPendingWrite(run);
    const onPageHide = () => void run();
    window.addEventListener("pagehide", onPageHide);
    return () => {
      window.removeEventListener("pagehide", onPageHide);
      unregister();
    };
  }, []);
}

const holdsText = (state: AutosaveState) => state.status === "pending" || state.status === "saving" || state.status === "failed";

// The one autosave every editor with a delayed write uses: it holds the
// typed value, writes it after the delay, and says whether it has landed.
// Nothing held is dropped: leaving the editor, switching record, closing or
// reloading writes it first.
export function useAutosave<V>({ key, write, delay }: UseAutosaveOptions<V>): UseAutosave<V> {
  const writeRef = useRef(write);
  writeRef.current = write;
  const [autosave] = useState(() => createAutosave<V>({ write: (k, value) => writeRef.current(k, value), delay }));
  const all = useSyncExternalStore(autosave.subscribe, autosave.getState, serverState);

  const shownKey = useRef(key);
  useEffect(() => {
    if (shownKey.current === key) return;
    shownKey.current = key;
    void autosave.flush();
  }, [autosave, key]);

  // The host learns at once whether anything is held (typed text not yet
  // stored, a write under way, one that was refused), so a close with
  // nothing held need not wait for the page.
  useEffect(() => {
    const registration = registerPendingWrite(autosave.flush, { reportsHolding: true });
    const report = () => registration.holding(holdsText(autosave.getState()));
    report();
    const unsubscribe = autosave.subscribe(report);
    const onPageHide = () => void autosave.flush();
    window.addEventListener("pagehide", onPageHide);
    return () => {
      window.removeEventListener("pagehide", onPageHide);
      unsubscribe();
      registration();
    };
  }, [autosave]);
  useEffect(
    () => () => {
      void autosave.flush();
    },
    [autosave],
  );

  const state = all.status !== "idle" && all.key === key ? all : IDLE_STATE;
  return {
    state,
    change: autosave.change,
    flush: autosave.flush,
    retry: autosave.retry,
    saveNow: autosave.saveNow,
    discard: autosave.discard,
    unsaved: autosave.unsaved,
  };
}
