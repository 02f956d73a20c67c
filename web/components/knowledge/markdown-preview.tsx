"use client";

import { useMemo, type ComponentProps, type MouseEvent } from "react";
import ReactMarkdown, { type Components } from "react-markdown";
import { openExternalUrl } from "@/lib/host/external-url";
import { evidenceIdOf, PREVIEW_REHYPE_PLUGINS, PREVIEW_REMARK_PLUGINS, previewUrlTransform } from "@/lib/knowledge/markdown";
import { toast } from "@/lib/toast";
import { CodeBlock } from "./code-block";
import { EvidenceImage } from "./evidence-image";
import { errorMessage } from "@/lib/error-message";

const EXTERNAL = /^(https?:|mailto:|tel:)/i;

export interface MarkdownPreviewProps {
  content: string;
  // A link to a stored file: opened like an attachment.
  onOpenEvidence: (id: string, name: string) => void;
}

// A link never navigates the app itself: outside addresses go to the
// user's browser, in-page ones scroll, stored files open as attachments.
function linkFor(onOpenEvidence: MarkdownPreviewProps["onOpenEvidence"]) {
  return function PreviewLink({ href, children, node: _node, ...props }: ComponentProps<"a"> & { node?: unknown }) {
    function onClick(event: MouseEvent<HTMLAnchorElement>) {
      event.preventDefault();
      if (!href) return;
      const evidenceId = evidenceIdOf(href);
      if (evidenceId !== null) return onOpenEvidence(evidenceId, event.currentTarget.textContent || "file");
      if (href.startsWith("#")) {
        const target = document.getElementById(decodeURIComponent(href.slice(1)));
        target?.scrollIntoView({ block: "start" });
        return;
      }
      if (!EXTERNAL.test(href)) return;
      openExternalUrl(href).catch((error: unknown) => {
        toast.error(`Couldn't open ${href}: ${errorMessage(error)}`);
      });
    }
    return (
      <a {...props} href={href} onClick={onClick} rel="noopener noreferrer">
        {children}
      </a>
    );
  };
}

export function MarkdownPreview({ content, onOpenEvidence }: MarkdownPreviewProps) {
  const components = useMemo<Components>(() => ({ pre: CodeBlock, img: EvidenceImage, a: linkFor(onOpenEvidence) }), [onOpenEvidence]);

  if (content.trim() === "") return <p className="text-sm text-muted-foreground">Nothing to preview yet.</p>;
  return (
    <div data-slot="markdown-preview" className="markdown-preview">
      <ReactMarkdown
        remarkPlugins={PREVIEW_REMARK_PLUGINS}
        rehypePlugins={PREVIEW_REHYPE_PLUGINS as unknown as ComponentProps<typeof ReactMarkdown>["rehypePlugins"]}
        urlTransform={previewUrlTransform}
        components={components}
      >
        {content}
      </ReactMarkdown>
    </div>
  );
}
