"use client";

import type { ReactNode } from "react";
import { cn } from "@/lib/utils";
import { FLASH_CLASSES, useFlashFade } from "./flash";

// A titled card; with an id it is a section anchor that can be flashed.
export function SectionCard({
  id,
  title,
  icon,
  action,
  flashed = false,
  children,
  className,
}: {
  id?: string;
  title: ReactNode;
  icon?: ReactNode;
  action?: ReactNode;
  flashed?: boolean;
  children: ReactNode;
  className?: string;
}) {
  const ref = useFlashFade<HTMLElement>(flashed);
  return (
    <section
      ref={ref}
      id={id}
      aria-label={typeof title === "string" ? title : undefined}
      className={cn("scroll-mt-4 rounded-lg border border-border bg-card text-card-foreground shadow-xs", flashed && FLASH_CLASSES, className)}
    >
      <div className="flex items-center justify-between gap-3 border-b border-border px-5 py-3">
        <h2 className="flex items-center gap-2 text-base font-semibold [&_svg]:size-4 [&_svg]:text-muted-foreground">
          {icon}
          {title}
        </h2>
        {action}
      </div>
      <div className="p-5">{children}</div>
    </section>
  );
}

export function FieldLabel({ children }: { children: ReactNode }) {
  return <p className="mb-1 text-xs font-medium tracking-wide text-muted-foreground uppercase">{children}</p>;
}
