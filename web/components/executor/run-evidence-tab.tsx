"use client";

import { UploadIcon, XIcon } from "lucide-react";
import { useMemo } from "react";
import { Button } from "@/components/ui/button";
import { shownThumbnail } from "@/lib/evidence/media";
import { useEvidence } from "@/lib/stores/use-evidence";
import type { EditProps } from "./run-tab-parts";

export function EvidenceTab({ draft, editable, edit, onUpload }: EditProps & { editable: boolean; onUpload: () => void }) {
  const { evidenceItems } = useEvidence();
  const byId = useMemo(() => new Map(evidenceItems.map((item) => [item.id, item])), [evidenceItems]);
  return (
    <div className="flex flex-col gap-3">
      <div className="flex items-center justify-between gap-2">
        <h3 className="text-sm font-medium">Attached Evidence</h3>
        {editable && (
          <Button variant="outline" size="sm" onClick={onUpload}>
            <UploadIcon /> Upload
          </Button>
        )}
      </div>
      {draft.evidenceIds.length === 0 ? (
        <p className="py-6 text-center text-sm text-muted-foreground">No evidence attached yet.</p>
      ) : (
        <ul aria-label="Attached evidence" className="grid grid-cols-[repeat(auto-fill,minmax(6rem,1fr))] gap-2">
          {draft.evidenceIds.map((id, index) => {
            const item = byId.get(id);
            const label = item?.name || id;
            return (
              <li key={`${id}-${index}`} className="group relative aspect-square overflow-hidden rounded-md border border-border bg-muted" title={label}>
                {shownThumbnail(item?.thumbnailDataUrl) ? (
                  <img src={shownThumbnail(item?.thumbnailDataUrl)!} alt={label} className="size-full object-cover" />
                ) : (
                  <span className="flex size-full items-center justify-center p-2 text-center text-xs break-all text-muted-foreground">{label}</span>
                )}
                {editable && (
                  <button
                    type="button"
                    aria-label={`Remove ${label}`}
                    onClick={() => edit((current) => ({ ...current, evidenceIds: current.evidenceIds.filter((_, at) => at !== index) }))}
                    className="absolute top-1 right-1 flex size-6 items-center justify-center rounded-full bg-background/90 text-foreground opacity-0 shadow outline-none group-hover:opacity-100 focus-visible:opacity-100 focus-visible:ring-2 focus-visible:ring-ring"
                  >
                    <XIcon className="size-3.5" />
                  </button>
                )}
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}
