"use client";

import { useMemo, useRef, useState } from "react";
import { joinHeld } from "@/lib/tools/held-text";
import { runTextJob } from "@/lib/tools/text-jobs";
import type { JsonDiffEntry, JsonDiffKind } from "@/lib/tools/json-tools";
import { Button } from "@/components/ui/button";
import { Field } from "@/components/ui/field";
import { Badge, type BadgeTone } from "@/components/ui/badge";
import { runInWorker, runsOffThread } from "@/lib/tools/text-work";
import type { DiffOutcome } from "@/lib/tools/text-jobs";
import { HeldTextArea } from "./held-text-area";
import { ClearButton, ToolError, ToolIntro } from "./tool-controls";
import { useHeldText } from "./use-held-text";

const KINDS: Record<JsonDiffKind, { label: string; tone: BadgeTone }> = {
  added: { label: "Added", tone: "success" },
  removed: { label: "Removed", tone: "destructive" },
  changed: { label: "Changed", tone: "warning" },
};

const jsonText = (value: unknown) => JSON.stringify(value);

// Two big documents can differ in hundreds of thousands of places; a list
// that long would hold the page for seconds.
const LISTED_DIFFERENCES = 500;

export function JsonDiff() {
  const [beforeHead, setBeforeHead] = useState("");
  const [afterHead, setAfterHead] = useState("");
  // A long paste keeps most of a document out of its box; `before` and
  // `after` are the whole documents.
  const heldBefore = useHeldText(setBeforeHead);
  const heldAfter = useHeldText(setAfterHead);
  const before = useMemo(() => joinHeld(beforeHead, heldBefore.rest), [beforeHead, heldBefore.rest]);
  const after = useMemo(() => joinHeld(afterHead, heldAfter.rest), [afterHead, heldAfter.rest]);
  const [listed, setListed] = useState<{ entries: JsonDiffEntry[]; count: number } | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [comparing, setComparing] = useState(false);
  // Bumped by every comparison and by Clear, so a late answer never lands.
  const serial = useRef(0);

  function show(outcome: DiffOutcome) {
    setListed(outcome.ok ? { entries: outcome.entries, count: outcome.count } : null);
    setError(outcome.ok ? null : outcome.error);
  }

  // Big documents are parsed and compared off the page's thread.
  async function compare() {
    const id = ++serial.current;
    const job = { kind: "diff", before, after, listed: LISTED_DIFFERENCES } as const;
    if (!runsOffThread(before) && !runsOffThread(after)) {
      show(runTextJob(job));
      return;
    }
    setComparing(true);
    try {
      const outcome = await runInWorker(job);
      if (id === serial.current) show(outcome);
    } finally {
      if (id === serial.current) setComparing(false);
    }
  }

  return (
    <div className="flex flex-col gap-4">
      <ToolIntro>Deep-compares two JSON documents and lists every added, removed, or changed path.</ToolIntro>
      <div className="grid gap-4 @2xl:grid-cols-2">
        <Field label="Before" className="gap-1.5">
          {({ id }) => <HeldTextArea id={id} rows={8} mono placeholder='{"status": "expected"}' value={beforeHead} held={heldBefore} onText={setBeforeHead} />}
        </Field>
        <Field label="After" className="gap-1.5">
          {({ id }) => <HeldTextArea id={id} rows={8} mono placeholder='{"status": "actual"}' value={afterHead} held={heldAfter} onText={setAfterHead} />}
        </Field>
      </div>
      <div className="flex flex-wrap items-center gap-2">
        <Button size="sm" disabled={!/\S/.test(before) || !/\S/.test(after) || comparing} onClick={() => void compare()}>
          Compare
        </Button>
        <ClearButton
          disabled={before === "" && after === ""}
          onClear={() => {
            serial.current++;
            setComparing(false);
            heldBefore.clear();
            heldAfter.clear();
            setBeforeHead("");
            setAfterHead("");
            setListed(null);
            setError(null);
          }}
        />
      </div>
      {error !== null && <ToolError>{error}</ToolError>}
      {listed !== null && listed.count === 0 && (
        <p className="text-sm text-muted-foreground">No differences. The documents are structurally identical.</p>
      )}
      {listed !== null && listed.count > 0 && (
        <ul data-slot="json-diff-list" className="flex flex-col divide-y divide-border rounded-md border border-border">
          {listed.entries.map((entry, index) => (
            <li key={index} className="flex flex-wrap items-baseline gap-x-3 gap-y-1 px-3 py-2 text-sm">
              <Badge className="whitespace-normal" tone={KINDS[entry.kind].tone}>{KINDS[entry.kind].label}</Badge>
              <code className="font-mono text-xs break-all">{entry.path}</code>
              {entry.kind !== "added" && (
                <code className="font-mono text-xs break-all text-destructive line-through opacity-70">{jsonText(entry.before)}</code>
              )}
              {entry.kind !== "removed" && (
                <code className="font-mono text-xs break-all text-success">{jsonText(entry.after)}</code>
              )}
            </li>
          ))}
        </ul>
      )}
      {listed !== null && listed.count > LISTED_DIFFERENCES && (
        <p data-slot="preview-note" className="-mt-2 text-xs text-muted-foreground">
          Showing the first {LISTED_DIFFERENCES} of {listed.count} differences.
        </p>
      )}
    </div>
  );
}
