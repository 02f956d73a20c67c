import { defaultUrlTransform } from "react-markdown";
import rehypeHighlight from "rehype-highlight";
import rehypeRaw from "rehype-raw";
import rehypeSanitize, { defaultSchema, type Options as SanitizeSchema } from "rehype-sanitize";
import remarkGfm from "remark-gfm";

export const EVIDENCE_URL_PREFIX = "kb-evidence:";

// Markdown's own elements plus underline; anything else typed as HTML
// (scripts, frames, event handlers) is dropped.
export const PREVIEW_SANITIZE_SCHEMA: SanitizeSchema = {
  ...defaultSchema,
  tagNames: [...(defaultSchema.tagNames ?? []), "u"],
  protocols: {
    ...defaultSchema.protocols,
    href: [...(defaultSchema.protocols?.href ?? []), "kb-evidence"],
    src: [...(defaultSchema.protocols?.src ?? []), "kb-evidence"],
  },
};

export const PREVIEW_REMARK_PLUGINS = [remarkGfm];
// Highlighting runs after sanitizing, so its classes are kept.
export const PREVIEW_REHYPE_PLUGINS = [rehypeRaw, [rehypeSanitize, PREVIEW_SANITIZE_SCHEMA], rehypeHighlight] as const;

export function previewUrlTransform(url: string): string {
  return url.startsWith(EVIDENCE_URL_PREFIX) ? url : defaultUrlTransform(url);
}

export function evidenceIdOf(url: string | undefined): string | null {
  return url?.startsWith(EVIDENCE_URL_PREFIX) ? url.slice(EVIDENCE_URL_PREFIX.length) : null;
}
