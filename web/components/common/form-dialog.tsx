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

// The guard behind a form's closes: while the form differs from what it opened
// with, a close (or the form's Cancel) asks "Discard changes?" first. `provide`
// wraps the form so its `useDiscardGuard` reaches this guard; `confirm` is the
// question, to be put inside the popup so it stacks on it. `onCancel` is what
// the form's Cancel does once confirmed (by default the same as a close).
export function useCloseGuard({
  open,
  onClose,
  onCancel,
  canClose = true,
}: {
  open: boolean;
  onClose: () => void;
  onCancel?: () => void;
  canClose?: boolean;
}) {
  const dirty = useRef(false);
  const discarded = useRef<(() => void) | undefined>(undefined);
  const [asking, setAsking] = useState<"close" | "cancel" | null>(null);
  const latest = useRef({ onClose, onCancel, canClose });
  useLayoutEffect(() => {
    latest.current = { onClose, onCancel, canClose };
  });
  if (!open && asking) setAsking(null);

  const finish = useCallback((how: "close" | "cancel") => {
    const { onClose, onCancel } = latest.current;
    if (how === "cancel" && onCancel) onCancel();
    else onClose();
  }, []);
  const request = useCallback(
    (how: "close" | "cancel") => {
      if (!latest.current.canClose) return;
      if (dirty.current) setAsking(how);
      else finish(how);
    },
    [finish],
  );
  const requestClose = useCallback(() => request("close"), [request]);
  const guard = useMemo<DiscardGuard>(
    () => ({
      setDirty: (next, onDiscard) => {
        dirty.current = next;
        discarded.current = onDiscard;
      },
      requestClose: () => request("cancel"),
    }),
    [request],
  );
  // A close the user asked for is guarded; one from code (after a save) is not.
  const onOpenChange = useCallback(
    (next: boolean, details: { reason: string }) => {
      if (next) return;
      if (USER_CLOSES.has(details.reason)) requestClose();
      else latest.current.onClose();
    },
    [requestClose],
  );

  const provide = (children: ReactNode) => <DiscardGuardContext.Provider value={guard}>{children}</DiscardGuardContext.Provider>;
  const confirm = (
    <ConfirmDialog
      open={asking !== null}
      onOpenChange={(next) => !next && setAsking(null)}
      title="Discard changes?"
      description="Your changes will be lost."
      cancelLabel="Keep Editing"
      confirmLabel="Discard"
      onConfirm={() => {
        const how = asking ?? "close";
        discarded.current?.();
        dirty.current = false;
        setAsking(null);
        finish(how);
      }}
    />
  );
  return { requestClose, onOpenChange, provide, confirm };
}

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
  const { onOpenChange, provide, confirm } = useCloseGuard({ open, onClose, canClose });
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      {provide(children)}
      {/* Inside the form's dialog, so it stacks on it and its presses are not outside presses. */}
      {confirm}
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
