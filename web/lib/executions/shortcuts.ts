import type { ExecutionResult } from "@/lib/types/execution";

export type RunShortcut = { kind: "record"; result: ExecutionResult } | { kind: "save" } | { kind: "next" };

export interface ShortcutEvent {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  repeat: boolean;
  isComposing?: boolean;
  target: EventTarget | null;
}

const RESULT_KEYS: ReadonlyMap<string, ExecutionResult> = new Map([
  ["p", "pass"],
  ["f", "fail"],
  ["b", "blocked"],
  ["n", "no_run"],
]);

export function isSaveChord(event: ShortcutEvent): boolean {
  return (event.ctrlKey || event.metaKey) && !event.altKey && event.key.toLowerCase() === "s";
}

// Where a key belongs to the element: typing, choosing, or editing text.
function isTextTarget(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  return target.closest("input, textarea, select, [contenteditable]:not([contenteditable='false'])") !== null;
}

function isActivatable(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest("button, a[href], [role='button'], [role='link'], [role='tab'], [role='option']") !== null;
}

// The run screen's keys, read from the whole window. Anything that could be
// the user typing, a browser or system chord, a held key or a dialog's own
// key yields nothing.
export function runShortcut(event: ShortcutEvent, { dialogOpen }: { dialogOpen: boolean }): RunShortcut | null {
  if (event.repeat || event.isComposing || dialogOpen || isTextTarget(event.target)) return null;
  if (isSaveChord(event)) return { kind: "save" };
  if (event.ctrlKey || event.metaKey || event.altKey) return null;
  if (event.key === "Enter") return isActivatable(event.target) ? null : { kind: "next" };
  const result = RESULT_KEYS.get(event.key.toLowerCase());
  return result ? { kind: "record", result } : null;
}
