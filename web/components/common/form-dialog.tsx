"use client";

import { createContext, useCallback, useContext, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { Dialog } from "@/components/ui/dialog";
import { ConfirmDialog } from "./confirm-dialog";

interface DiscardGuard {
  setDirty(dirty: boolean, onDiscard?: () => void): void;
  requestClose(): void;
}

const DiscardGuardContext = createContext<DiscardGuard | null>(null);

// The closes a user asks for; a close from code (after a save) is no discard.
const USER_CLOSES = new Set(["escape-key", "close-press", "outside-press"]);

// A dialog that holds a form. While the form differs from what it opened with,
// every way the user closes it asks before the edits go; a click beside it
// never throws them away. `canClose` false keeps it open (work in progress).
export function FormDialog({
  open,
  onClose,
  canClose = true,
  children,
}: {
  open: boolean;
  onClose: () => void;
  canClose?: boolean;
  children: ReactNode;
}) {
  const dirty = useRef(false);
  const discarded = useRef<(() => void) | undefined>(undefined);
  const [asking, setAsking] = useState(false);
  const latest = useRef({ onClose, canClose });
  useLayoutEffect(() => {
    latest.current = { onClose, canClose };
  });
  if (!open && asking) setAsking(false);

  const requestClose = useCallback(() => {
    if (!latest.current.canClose) return;
    if (dirty.current) setAsking(true);
    else latest.current.onClose();
  }, []);
  const guard = useMemo<DiscardGuard>(
    () => ({
      setDirty: (next, onDiscard) => {
        dirty.current = next;
        discarded.current = onDiscard;
      },
      requestClose,
    }),
    [requestClose],
  );

  return (
    <Dialog
      open={open}
      onOpenChange={(next, details) => {
        if (next) return;
        if (USER_CLOSES.has(details.reason)) requestClose();
        else latest.current.onClose();
      }}
    >
      <DiscardGuardContext.Provider value={guard}>{children}</DiscardGuardContext.Provider>
      {/* Inside the form's dialog, so it stacks on it and its presses are not outside presses. */}
      <ConfirmDialog
        open={asking}
        onOpenChange={(next) => !next && setAsking(false)}
        title="Discard changes?"
        description="Your changes will be lost."
        cancelLabel="Keep Editing"
        confirmLabel="Discard"
        onConfirm={() => {
          discarded.current?.();
          dirty.current = false;
          setAsking(false);
          latest.current.onClose();
        }}
      />
    </Dialog>
  );
}

// Tells the enclosing FormDialog whether the form holds edits, and gives the
// form's Cancel: it asks first when needed. Outside a FormDialog (a form
// inline on a page) Cancel is `cancel` itself. `onDiscard` drops whatever
// the form keeps of its edits elsewhere.
export function useDiscardGuard(dirty: boolean, cancel: () => void, onDiscard?: () => void): () => void {
  const guard = useContext(DiscardGuardContext);
  useLayoutEffect(() => {
    if (!guard) return;
    guard.setDirty(dirty, onDiscard);
    return () => guard.setDirty(false);
  }, [guard, dirty, onDiscard]);
  return guard ? guard.requestClose : cancel;
}

// Form values compared as data: edits typed back to what they were are no edits.
export function sameFormValues(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  const keysA = Object.keys(a);
  const keysB = Object.keys(b);
  if (keysA.length !== keysB.length) return false;
  return keysA.every(
    (key) => Object.prototype.hasOwnProperty.call(b, key) && sameFormValues((a as Record<string, unknown>)[key], (b as Record<string, unknown>)[key]),
  );
}
