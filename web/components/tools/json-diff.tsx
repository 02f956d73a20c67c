"use client";

import { useMemo, useState } from "react";
import { joinHeld } from "@/lib/tools/held-text";
import { compareJsonTexts, type JsonDiffEntry, type JsonDiffKind } from "@/lib/tools/json-tools";
import { Button } from "@/components/ui/button";
import { Field } from "@/components/ui/field";
import { Badge, type BadgeTone } from "@/components/ui/badge";
import { ClearButton, HeldNote, ToolError, ToolIntro, ToolTextArea } from "./tool-controls";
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
  const [entries, setEntries] = useState<JsonDiffEntry[] | null>(null);
  const [error, setError] = useState<string | null>(null);

  function compare() {
    const outcome = compareJsonTexts(before, after);
    setEntries(outcome.ok ? outcome.entries : null);
    setError(outcome.ok ? null : outcome.error);
  }

  return (
    <div className="flex flex-col gap-4">
      <ToolIntro>Deep-compares two JSON documents and lists every added, removed, or changed path.</ToolIntro>
      <div className="grid gap-4 @2xl:grid-cols-2">
        <Field label="Before" className="gap-1.5">
          {({ id }) => (
            <>
              <ToolTextArea
                id={id}
                rows={8}
                mono
                placeholder='{"status": "expected"}'
                value={beforeHead}
                onChange={(event) => {
                  if (!heldBefore.cutOverfull(event.target.value)) setBeforeHead(event.target.value);
                }}
                {...heldBefore.boxProps}
              />
              <HeldNote rest={heldBefore.rest} onDrop={heldBefore.drop} />
            </>
          )}
        </Field>
        <Field label="After" className="gap-1.5">
          {({ id }) => (
            <>
              <ToolTextArea
                id={id}
                rows={8}
                mono
                placeholder='{"status": "actual"}'
                value={afterHead}
                onChange={(event) => {
                  if (!heldAfter.cutOverfull(event.target.value)) setAfterHead(event.target.value);
                }}
                {...heldAfter.boxProps}
              />
              <HeldNote rest={heldAfter.rest} onDrop={heldAfter.drop} />
            </>
          )}
        </Field>
      </div>
      <div className="flex flex-wrap items-center gap-2">
        <Button size="sm" disabled={!/\S/.test(before) || !/\S/.test(after)} onClick={compare}>
          Compare
        </Button>
        <ClearButton
          disabled={before === "" && after === ""}
          onClear={() => {
            heldBefore.clear();
            heldAfter.clear();
            setBeforeHead("");
            setAfterHead("");
            setEntries(null);
            setError(null);
          }}
        />
      </div>
      {error !== null && <ToolError>{error}</ToolError>}
      {entries !== null && entries.length === 0 && (
        <p className="text-sm text-muted-foreground">No differences. The documents are structurally identical.</p>
      )}
      {entries !== null && entries.length > 0 && (
        <ul data-slot="json-diff-list" className="flex flex-col divide-y divide-border rounded-md border border-border">
          {entries.slice(0, LISTED_DIFFERENCES).map((entry, index) => (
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
      {entries !== null && entries.length > LISTED_DIFFERENCES && (
        <p data-slot="preview-note" className="-mt-2 text-xs text-muted-foreground">
          Showing the first {LISTED_DIFFERENCES} of {entries.length} differences.
        </p>
      )}
    </div>
  );
}
