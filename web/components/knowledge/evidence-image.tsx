"use client";

import { ImageOffIcon } from "lucide-react";
import { useEffect, useState, type ComponentProps } from "react";
import { getEvidenceFileStore } from "@/lib/host/evidence-file-store";
import { evidenceIdOf } from "@/lib/knowledge/markdown";

type Source = { state: "loading" } | { state: "ready"; url: string } | { state: "failed" };

function ImageBox({ text, failed }: { text: string; failed?: boolean }) {
  return (
    <span
      data-slot="evidence-image-box"
      role={failed ? "img" : undefined}
      aria-label={failed ? text : undefined}
      className="my-2 flex items-center justify-center gap-2 rounded-md border border-dashed border-border px-4 py-6 text-sm text-muted-foreground"
    >
      {failed && <ImageOffIcon aria-hidden className="size-4" />}
      {text}
    </span>
  );
}

// Images of the preview: "kb-evidence:" ones come from the evidence file store.
export function EvidenceImage({ src, alt, node: _node, ...props }: ComponentProps<"img"> & { node?: unknown }) {
  const source = typeof src === "string" ? src : undefined;
  const id = evidenceIdOf(source);
  const [state, setState] = useState<Source>(id === null ? { state: "ready", url: source ?? "" } : { state: "loading" });
  const [broken, setBroken] = useState(false);

  useEffect(() => {
    setBroken(false);
    if (id === null) {
      setState({ state: "ready", url: source ?? "" });
      return;
    }
    setState({ state: "loading" });
    let url: string | undefined;
    let current = true;
    getEvidenceFileStore()
      .getObjectUrl(id)
      .then(
        (made) => {
          if (!current) return URL.revokeObjectURL(made);
          url = made;
          setState({ state: "ready", url: made });
        },
        () => {
          if (!current) return;
          console.error(`Knowledge Hub: failed to load evidence image "${id}"`);
          setState({ state: "failed" });
        },
      );
    return () => {
      current = false;
      if (url) URL.revokeObjectURL(url);
    };
  }, [id, source]);

  const label = alt || "image";
  if (state.state === "loading") return <ImageBox text={`Loading "${label}"…`} />;
  if (state.state === "failed" || broken || state.url === "") return <ImageBox failed text={`Couldn't load "${label}".`} />;
  return <img {...props} src={state.url} alt={alt ?? ""} onError={() => setBroken(true)} className="max-h-[70vh] max-w-full rounded-md" />;
}
