"use client";

import { ExternalLinkIcon } from "lucide-react";
import type { ReactNode } from "react";
import { Badge } from "@/components/ui/badge";
import { openExternalUrl } from "@/lib/host/external-url";
import { toast } from "@/lib/toast";
import { errorMessage } from "@/lib/error-message";

// The small set of rich-text pieces the guide's sections are written in.

export function P({ children }: { children: ReactNode }) {
  return <p className="leading-relaxed">{children}</p>;
}

export function H({ children }: { children: ReactNode }) {
  return <h4 className="pt-1 text-sm font-semibold text-foreground">{children}</h4>;
}

export function Bullets({ children }: { children: ReactNode }) {
  return <ul className="flex list-disc flex-col gap-1.5 pl-5 marker:text-muted-foreground">{children}</ul>;
}

// A bullet whose first words are set in bold.
export function Item({ lead, children }: { lead?: ReactNode; children: ReactNode }) {
  return (
    <li className="leading-relaxed">
      {lead !== undefined && <strong className="font-semibold text-foreground">{lead} </strong>}
      {children}
    </li>
  );
}

export function Code({ children }: { children: ReactNode }) {
  return <code className="rounded border border-border bg-muted px-1 py-0.5 font-mono text-[0.85em] break-words text-foreground">{children}</code>;
}

export function Badges({ items, outline = false }: { items: readonly string[]; outline?: boolean }) {
  return (
    <div className="flex flex-wrap gap-1.5">
      {items.map((item) => (
        <Badge key={item} tone={outline ? "outline" : "secondary"} className="px-2 whitespace-normal">
          {item}
        </Badge>
      ))}
    </div>
  );
}

// Outside addresses open in the user's browser, never inside the app.
export function ExternalLink({ href, children }: { href: string; children: ReactNode }) {
  return (
    <a
      href={href}
      target="_blank"
      rel="noopener noreferrer"
      className="inline-flex items-center gap-1 font-medium text-primary underline-offset-4 hover:underline"
      onClick={(event) => {
        event.preventDefault();
        openExternalUrl(href).catch((error: unknown) => {
          toast.error(`Couldn't open ${href}: ${errorMessage(error)}`);
        });
      }}
    >
      {children}
      <ExternalLinkIcon className="size-3.5" aria-hidden="true" />
    </a>
  );
}
