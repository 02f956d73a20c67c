"use client";

import { useCallback, useEffect, useRef, useState } from "react";
import { FLASH_MS } from "./test-plan-figures";

// Runs fn once the next frame's layout exists (content of a tab just switched to).
export function afterTwoFrames(fn: () => void): void {
  requestAnimationFrame(() => requestAnimationFrame(fn));
}

// One highlighted element at a time; a new flash cancels the pending clear.
export function useFlash() {
  const [flashedId, setFlashedId] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const flash = useCallback((id: string) => {
    clearTimeout(timer.current);
    setFlashedId(id);
    timer.current = setTimeout(() => setFlashedId(null), FLASH_MS);
  }, []);
  return { flashedId, flash };
}

export const FLASH_CLASSES = "ring-2 ring-primary bg-primary/10";

const FADE: Keyframe[] = [
  { offset: 0.55, boxShadow: "0 0 0 2px var(--primary)", backgroundColor: "color-mix(in srgb, var(--primary) 10%, transparent)" },
  { offset: 1, boxShadow: "0 0 0 2px transparent", backgroundColor: "transparent" },
];

// Fades the flash out over its last part unless the user asked for less motion.
export function useFlashFade<T extends HTMLElement>(active: boolean) {
  const ref = useRef<T>(null);
  useEffect(() => {
    const element = ref.current;
    if (!active || !element || typeof element.animate !== "function") return;
    if (window.matchMedia?.("(prefers-reduced-motion: reduce)").matches) return;
    const animation = element.animate(FADE, { duration: FLASH_MS, easing: "ease-out" });
    // Cancelling rejects `finished`; nobody waits on it.
    animation.finished.catch(() => {});
    return () => animation.cancel();
  }, [active]);
  return ref;
}
