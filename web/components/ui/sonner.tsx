"use client";

import { CircleAlertIcon, CircleCheckIcon, InfoIcon, Loader2Icon, TriangleAlertIcon } from "lucide-react";
import { useSyncExternalStore } from "react";
import { Toaster as Sonner } from "sonner";
import { TOAST_DEFAULT_DURATION } from "@/lib/toast";

// Toasts stand in the bottom-right corner, lifted above a page's sticky action
// bar and the shell's background-job banners while those show (the offset is
// set in globals.css), so a toast never lies on a page's main buttons or on a
// banner's Cancel for its whole duration.
export const TOAST_OFFSET = { right: 16, bottom: "var(--toast-offset-bottom)" } as const;

// A window about the default size or smaller: there one notice at a time
// shows, so a pile of them never lies over the page's controls.
const SMALL_WINDOW = "(max-height: 720px), (max-width: 900px)";

function subscribeSmallWindow(onChange: () => void) {
  const query = window.matchMedia(SMALL_WINDOW);
  query.addEventListener("change", onChange);
  return () => query.removeEventListener("change", onChange);
}

const useSmallWindow = () =>
  useSyncExternalStore(
    subscribeSmallWindow,
    () => window.matchMedia(SMALL_WINDOW).matches,
    () => false,
  );

// Always dark, whatever the interface theme: the cards are drawn for a dark
// backdrop (see the toast rules in globals.css).
export function Toaster() {
  const small = useSmallWindow();
  return (
    <Sonner
      theme="dark"
      position="bottom-right"
      offset={TOAST_OFFSET}
      mobileOffset={TOAST_OFFSET}
      gap={12}
      visibleToasts={small ? 1 : 3}
      duration={TOAST_DEFAULT_DURATION}
      closeButton
      icons={{
        success: <CircleCheckIcon className="size-4 text-(--toast-success)" />,
        info: <InfoIcon className="size-4 text-(--toast-info)" />,
        warning: <TriangleAlertIcon className="size-4 text-(--toast-warning)" />,
        error: <CircleAlertIcon className="size-4 text-(--toast-error)" />,
        loading: <Loader2Icon className="size-4 animate-spin text-(--toast-loading)" />,
      }}
    />
  );
}
