"use client";

import { CheckIcon, ChevronDownIcon, ChevronRightIcon, CopyIcon } from "lucide-react";
import { isValidElement, useEffect, useRef, useState, type ComponentProps, type ReactNode } from "react";

const COPIED_MS = 1_500;

interface HastLike {
  type: string;
  value?: string;
  children?: HastLike[];
}

function textOf(node: HastLike | undefined): string {
  if (!node) return "";
  if (node.type === "text") return node.value ?? "";
  return (node.children ?? []).map(textOf).join("");
}

function languageOf(className: unknown): string {
  const match = typeof className === "string" ? /(?:^|\s)language-(\S+)/.exec(className) : null;
  return match ? match[1] : "text";
}

// The preview's renderer of fenced code: the <pre> as Markdown makes it, with a header bar.
export function CodeBlock({ node, children, ...props }: ComponentProps<"pre"> & { node?: HastLike }) {
  const [open, setOpen] = useState(true);
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);

  const code = node?.children?.find((child) => child.type === "element") ?? node;
  const codeElement = (Array.isArray(children) ? children : [children]).find((child: ReactNode) => isValidElement(child));
  const language = languageOf(isValidElement<{ className?: string }>(codeElement) ? codeElement.props.className : undefined);

  async function copy() {
    try {
      await navigator.clipboard.writeText(textOf(code).replace(/\n$/, ""));
    } catch {
      // The label stays on "Copy", which says enough.
      return;
    }
    setCopied(true);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), COPIED_MS);
  }

  return (
    <div data-slot="code-block" className="not-prose my-4 overflow-hidden rounded-lg border border-border">
      <div className="flex items-center justify-between gap-2 bg-muted px-3 py-1 text-xs">
        <button
          type="button"
          aria-expanded={open}
          onClick={() => setOpen((current) => !current)}
          className="inline-flex items-center gap-1 rounded-sm font-mono text-muted-foreground outline-none hover:text-foreground focus-visible:ring-2 focus-visible:ring-ring"
        >
          {open ? <ChevronDownIcon aria-hidden className="size-3.5" /> : <ChevronRightIcon aria-hidden className="size-3.5" />}
          {language}
        </button>
        <button
          type="button"
          onClick={() => void copy()}
          className="inline-flex items-center gap-1 rounded-sm text-muted-foreground outline-none hover:text-foreground focus-visible:ring-2 focus-visible:ring-ring"
        >
          {copied ? <CheckIcon aria-hidden className="size-3.5 text-success" /> : <CopyIcon aria-hidden className="size-3.5" />}
          {copied ? "Copied" : "Copy"}
        </button>
      </div>
      {open && (
        <pre {...props} className="m-0 overflow-x-auto bg-[#0d1117] p-3 text-[13px] leading-relaxed text-[#e6edf3]">
          {children}
        </pre>
      )}
    </div>
  );
}
