"use client";

import { useEffect, useState, useSyncExternalStore } from "react";
import { EMPTY_GENERATE_FORM, type GenerateForm } from "@/lib/generation/types";
import { createStore, type Listener } from "./store";

// The running generation and the Generate page's form live here, not in the
// page, so both survive a move to another page. Nothing is persisted: a
// reload of the view starts from the empty form.

export interface GenerateSessionState {
  form: GenerateForm;
  isGenerating: boolean;
  startedAt: number | null;
}

export interface GenerateSessionStore {
  getSnapshot(): GenerateSessionState;
  getServerSnapshot(): GenerateSessionState;
  subscribe(listener: Listener): () => void;
  setForm(form: GenerateForm): void;
  startGenerating(): AbortSignal;
  stopGenerating(): void;
  cancelGeneration(): void;
}

export function createGenerateSessionStore(now: () => number = Date.now): GenerateSessionStore {
  const state = createStore<GenerateSessionState>({ form: EMPTY_GENERATE_FORM, isGenerating: false, startedAt: null });
  let controller: AbortController | null = null;

  // Every change is a new record, so subscribers can compare by identity.
  function update(change: Partial<GenerateSessionState>) {
    state.update((current) => ({ ...current, ...change }));
  }

  return {
    getSnapshot: state.get,
    getServerSnapshot: state.get,
    subscribe: state.subscribe,
    setForm(form) {
      update({ form });
    },
    startGenerating() {
      controller = new AbortController();
      const { signal } = controller;
      update({ isGenerating: true, startedAt: now() });
      return signal;
    },
    stopGenerating() {
      controller = null;
      update({ isGenerating: false, startedAt: null });
    },
    // Only aborts: the run that owns the signal notices and ends the session.
    cancelGeneration() {
      controller?.abort();
    },
  };
}

export const generateSessionStore = createGenerateSessionStore();

export function useGenerateSession() {
  const state = useSyncExternalStore(
    generateSessionStore.subscribe,
    generateSessionStore.getSnapshot,
    generateSessionStore.getServerSnapshot,
  );
  return {
    form: state.form,
    isGenerating: state.isGenerating,
    startedAt: state.startedAt,
    setForm: generateSessionStore.setForm,
    startGenerating: generateSessionStore.startGenerating,
    stopGenerating: generateSessionStore.stopGenerating,
    cancelGeneration: generateSessionStore.cancelGeneration,
  };
}

export function elapsedSecondsSince(startedAt: number, now: number): number {
  return Math.max(0, Math.floor((now - startedAt) / 1000));
}

const TICK_MS = 1000;

export function useElapsedSeconds(startedAt: number | null): number {
  const [tick, setTick] = useState<{ from: number | null; seconds: number }>({ from: null, seconds: 0 });
  useEffect(() => {
    if (startedAt === null) return;
    const measure = () => setTick({ from: startedAt, seconds: elapsedSecondsSince(startedAt, Date.now()) });
    const first = setTimeout(measure, 0);
    const every = setInterval(measure, TICK_MS);
    return () => {
      clearTimeout(first);
      clearInterval(every);
    };
  }, [startedAt]);
  // A reading taken for an earlier start never shows for a new one.
  return startedAt !== null && tick.from === startedAt ? tick.seconds : 0;
}
