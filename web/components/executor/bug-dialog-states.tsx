"use client";

import { ExternalLinkIcon, KeyRoundIcon, Link2Icon, Loader2Icon, RefreshCwIcon } from "lucide-react";
import { Button } from "@/components/ui/button";
import { isWebUrl, type SetupItem } from "@/lib/bugs/dialog-state";
import { missingEvidenceText, uploadStatusText, type UploadState } from "@/lib/bugs/filing";
import type { IntegrationProviderId } from "@/lib/trackers/types";

// The dialog's bodies other than the draft form, one per state.

export function DraftingBody() {
  return (
    <div className="flex flex-col items-center gap-3 py-10 text-sm text-muted-foreground" role="status">
      <Loader2Icon aria-hidden className="size-6 animate-spin" />
      Drafting a bug report from this failed test...
    </div>
  );
}

export function DuplicateBody({ existingRef }: { existingRef: string }) {
  return (
    <div className="flex flex-col gap-2 text-sm">
      <p>A bug has already been filed for this test case:</p>
      <p className="rounded-md border border-border bg-muted/50 px-3 py-2 font-mono text-xs break-all">{existingRef}</p>
      <p>File another bug report for the same failure?</p>
    </div>
  );
}

export function SetupBody({ items }: { items: readonly SetupItem[] }) {
  return (
    <div className="flex flex-col gap-3 text-sm">
      <p>A couple of things need setting up first:</p>
      <ul className="flex flex-col gap-2">
        {items.map((item) => (
          <li key={item.kind} className="flex items-center gap-2 rounded-md border border-border px-3 py-2">
            {item.kind === "model" ? (
              <KeyRoundIcon aria-hidden className="size-4 text-muted-foreground" />
            ) : (
              <Link2Icon aria-hidden className="size-4 text-muted-foreground" />
            )}
            {item.label}
          </li>
        ))}
      </ul>
    </div>
  );
}

export function DraftErrorBody({ message, onRetry }: { message: string; onRetry: () => void }) {
  return (
    <div className="flex flex-col items-center gap-3 py-6 text-center text-sm">
      <p role="alert" className="text-destructive">
        {message}
      </p>
      <Button variant="outline" onClick={onRetry}>
        <RefreshCwIcon aria-hidden />
        Try Again
      </Button>
    </div>
  );
}

export function FiledBody({
  issueKey,
  url,
  upload,
  uploadCount,
  uploadTracker,
  onOpenTicket,
  onRetryFailed,
}: {
  issueKey: string;
  url: string;
  upload: UploadState;
  uploadCount: number;
  uploadTracker: IntegrationProviderId | null;
  onOpenTicket: (url: string) => void;
  onRetryFailed: () => void;
}) {
  const status = uploadStatusText(upload, uploadCount, uploadTracker);
  const missing = missingEvidenceText(upload);
  return (
    <div className="flex flex-col items-center gap-3 py-6 text-center text-sm">
      <p className="text-base font-medium">Bug filed: {issueKey}</p>
      {isWebUrl(url) && (
        <Button variant="outline" onClick={() => onOpenTicket(url)}>
          <ExternalLinkIcon aria-hidden />
          Open Ticket
        </Button>
      )}
      {status && (
        <p className="flex items-center gap-2 text-muted-foreground" role="status">
          {upload.kind === "attaching" && <Loader2Icon aria-hidden className="size-4 animate-spin" />}
          {status}
        </p>
      )}
      {missing && <p className="text-muted-foreground">{missing}</p>}
      {upload.kind === "done" && upload.failed.length > 0 && (
        <Button variant="outline" onClick={onRetryFailed}>
          <RefreshCwIcon aria-hidden />
          Retry Failed Attachments
        </Button>
      )}
    </div>
  );
}
