"use client";

import { Loader2Icon } from "lucide-react";
import type { ReactNode } from "react";

// The frame of a background job's banner: spinner, what runs, how far, and its buttons.
export function JobBanner({ slot, title, detail, children }: { slot: string; title: string; detail: string; children: ReactNode }) {
  return (
    <div
      data-slot={slot}
      role="status"
      className="pointer-events-auto flex w-80 items-center gap-3 rounded-lg border border-border bg-background/95 p-3 shadow-lg backdrop-blur"
    >
      <Loader2Icon aria-hidden className="size-4 shrink-0 animate-spin text-primary" />
      <div className="min-w-0 flex-1">
        <p className="text-sm font-medium">{title}</p>
        <p className="truncate text-xs text-muted-foreground">{detail}</p>
      </div>
      {children}
    </div>
  );
}
