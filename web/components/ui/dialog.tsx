"use client";

import { Dialog as DialogPrimitive } from "@base-ui/react/dialog";
import { XIcon } from "lucide-react";
import { useLayoutEffect, useRef, type ComponentProps, type RefObject } from "react";
import { cn } from "@/lib/utils";

export function Dialog(props: ComponentProps<typeof DialogPrimitive.Root>) {
  return <DialogPrimitive.Root data-slot="dialog" {...props} />;
}

export function DialogTrigger(props: ComponentProps<typeof DialogPrimitive.Trigger>) {
  return <DialogPrimitive.Trigger data-slot="dialog-trigger" {...props} />;
}

export function DialogClose(props: ComponentProps<typeof DialogPrimitive.Close>) {
  return <DialogPrimitive.Close data-slot="dialog-close" {...props} />;
}

type DialogContentProps = ComponentProps<typeof DialogPrimitive.Popup> & { showCloseButton?: boolean };

const TABBABLE = "a[href], button:not([disabled]), input:not([disabled]):not([type=hidden]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex='-1'])";

// Where the focus was when a dialog opened: the opener, and the controls
// before and after it in the tab order, for when the dialog's own action
// removed the opener (a tip that hides once the form is filled, a deleted row).
interface FocusOrigin {
  opener: Element | null;
  next: HTMLElement | null;
  previous: HTMLElement | null;
}

const usable = (element: Element | null): element is HTMLElement =>
  element instanceof HTMLElement && element.isConnected && element.getClientRects().length > 0 && !element.closest("[inert]");

function focusOrigin(popup: Element | null): FocusOrigin {
  const opener = document.activeElement;
  // A menu's item hands the focus back to the menu's own trigger.
  if (!opener || opener === document.body || opener.closest("[role=menu], [role=listbox]")) return { opener: null, next: null, previous: null };
  const tabbables = [...document.querySelectorAll<HTMLElement>(TABBABLE)].filter(
    (element) => element !== opener && !popup?.contains(element) && !element.closest("[data-slot=dialog-content]") && usable(element),
  );
  const after = tabbables.findIndex((element) => opener.compareDocumentPosition(element) & Node.DOCUMENT_POSITION_FOLLOWING);
  return {
    opener,
    next: after === -1 ? null : tabbables[after],
    previous: (after === -1 ? tabbables.at(-1) : tabbables[after - 1]) ?? null,
  };
}

// Rendered inside the popup: its layout effect runs before the popup moves
// the focus in, so the opener is still the focused element.
function RecordFocusOrigin({ originRef }: { originRef: RefObject<FocusOrigin | null> }) {
  const marker = useRef<HTMLSpanElement>(null);
  useLayoutEffect(() => {
    originRef.current = focusOrigin(marker.current?.closest("[data-slot=dialog-content]") ?? null);
  }, [originRef]);
  return <span ref={marker} hidden />;
}

// The focus goes back to the opener; if the opener has gone, to the control
// that took its place in the tab order, never to the page's body.
function returnFocus(origin: FocusOrigin | null): boolean | HTMLElement {
  if (!origin?.opener || usable(origin.opener)) return true;
  if (usable(origin.next)) return origin.next;
  if (usable(origin.previous)) return origin.previous;
  return true;
}

export function DialogContent({ className, children, showCloseButton = true, finalFocus, ...props }: DialogContentProps) {
  const origin = useRef<FocusOrigin | null>(null);
  return (
    <DialogPrimitive.Portal>
      <DialogPrimitive.Backdrop
        data-slot="dialog-backdrop"
        className="fixed inset-0 z-50 bg-black/50 transition-opacity duration-150 data-ending-style:opacity-0 data-starting-style:opacity-0"
      />
      <DialogPrimitive.Popup
        data-slot="dialog-content"
        className={cn(
          "fixed top-1/2 left-1/2 z-50 grid w-full max-w-[calc(100%-2rem)] -translate-x-1/2 -translate-y-1/2 gap-4 rounded-lg border border-border bg-background p-6 text-foreground shadow-lg outline-none transition-[transform,opacity] duration-150 data-ending-style:scale-95 data-ending-style:opacity-0 data-starting-style:scale-95 data-starting-style:opacity-0 sm:max-w-lg",
          className,
        )}
        finalFocus={finalFocus ?? (() => returnFocus(origin.current))}
        {...props}
      >
        <RecordFocusOrigin originRef={origin} />
        {children}
        {showCloseButton && (
          <DialogPrimitive.Close
            data-slot="dialog-close"
            aria-label="Close"
            className="absolute top-4 right-4 rounded-sm opacity-70 transition-opacity hover:opacity-100 [&_svg]:size-4"
          >
            <XIcon />
          </DialogPrimitive.Close>
        )}
      </DialogPrimitive.Popup>
    </DialogPrimitive.Portal>
  );
}

export function DialogHeader({ className, ...props }: ComponentProps<"div">) {
  return <div data-slot="dialog-header" className={cn("flex flex-col gap-2", className)} {...props} />;
}

export function DialogFooter({ className, ...props }: ComponentProps<"div">) {
  return (
    <div data-slot="dialog-footer" className={cn("flex flex-col-reverse gap-2 sm:flex-row sm:justify-end", className)} {...props} />
  );
}

export function DialogTitle({ className, ...props }: ComponentProps<typeof DialogPrimitive.Title>) {
  return <DialogPrimitive.Title data-slot="dialog-title" className={cn("text-lg font-semibold", className)} {...props} />;
}

export function DialogDescription({ className, ...props }: ComponentProps<typeof DialogPrimitive.Description>) {
  return (
    <DialogPrimitive.Description
      data-slot="dialog-description"
      className={cn("text-sm text-muted-foreground", className)}
      {...props}
    />
  );
}
