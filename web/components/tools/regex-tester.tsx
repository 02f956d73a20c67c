"use client";

import { useEffect, useMemo, useState } from "react";
import { Field } from "@/components/ui/field";
import { Badge } from "@/components/ui/badge";
import { Input } from "@/components/ui/input";
import { highlightSegments, matchCountText, MAX_REGEX_MATCHES, type RegexOutcome } from "@/lib/tools/regex-matches";
import { createRegexRunner, type RegexRunner } from "@/lib/tools/regex-runner";
import { joinHeld } from "@/lib/tools/held-text";
import { previewText } from "@/lib/tools/text-preview";
import { ClearButton, HeldNote, PreviewNote, ToolError, ToolIntro, ToolTextArea } from "./tool-controls";
import { useHeldText } from "./use-held-text";

const LISTED_MATCHES = 50;
// The highlight shows the head of a long text: laying out a megabyte of
// marked text would hold the page for seconds, and 20,000 characters with
// their marks still took a tenth of a second.
const HIGHLIGHT_CHARS = 5_000;
// A text this long is matched once typing pauses, not on every keystroke.
const PAUSED_CHARS = 100_000;
const PAUSE_MS = 250;

interface Checked {
  text: string;
  outcome: RegexOutcome;
}

export function RegexTester({ createRunner = createRegexRunner }: { createRunner?: () => RegexRunner }) {
  const [pattern, setPattern] = useState("");
  const [flags, setFlags] = useState("g");
  const [head, setHead] = useState("");
  // A long paste keeps most of the text out of the box; `text` is all of it.
  const held = useHeldText(setHead);
  const text = useMemo(() => joinHeld(head, held.rest), [head, held.rest]);
  const [runner] = useState(createRunner);
  // The outcome keeps the text it was found in, so the highlight never mixes
  // an older answer with newer text.
  const [checked, setChecked] = useState<Checked | null>(null);

  useEffect(() => () => runner.dispose(), [runner]);

  useEffect(() => {
    if (pattern === "") {
      runner.dispose();
      setChecked(null);
      return;
    }
    const match = () => runner.run(pattern, flags, text, (outcome) => setChecked({ text, outcome }));
    if (text.length < PAUSED_CHARS) {
      match();
      return;
    }
    const timer = setTimeout(match, PAUSE_MS);
    return () => clearTimeout(timer);
  }, [runner, pattern, flags, text]);

  const outcome = checked?.outcome;
  const matches = outcome?.ok ? outcome.matches : [];
  const withGroups = matches.some((match) => match.groups.length > 0);
  const highlight = useMemo(() => {
    if (checked === null || !checked.outcome.ok) return null;
    const preview = previewText(checked.text, HIGHLIGHT_CHARS);
    const end = preview.text.length;
    const shown = checked.outcome.matches.filter((match) => match.index + match.text.length <= end);
    return { preview, segments: highlightSegments(preview.text, shown) };
  }, [checked]);

  return (
    <div className="flex flex-col gap-4">
      <ToolIntro>Test a JavaScript regular expression against sample text, with matches highlighted and capture groups listed.</ToolIntro>
      <div className="grid gap-3 @lg:grid-cols-[1fr_8rem]">
        <Field className="gap-1.5" label="Pattern">
          {({ id }) => (
            <Input
              id={id}
              className="font-mono"
              spellCheck={false}
              placeholder="(\d{4})-(\d{2})-(\d{2})"
              value={pattern}
              aria-invalid={outcome?.ok === false || undefined}
              onChange={(event) => setPattern(event.target.value)}
            />
          )}
        </Field>
        <Field className="gap-1.5" label="Flags">
          {({ id }) => (
            <Input id={id} className="font-mono" spellCheck={false} placeholder="gim" value={flags} onChange={(event) => setFlags(event.target.value)} />
          )}
        </Field>
      </div>
      <Field className="gap-1.5" label="Test string">
        {({ id }) => (
          <ToolTextArea
            id={id}
            rows={5}
            placeholder="Released 2026-07-07, patched 2026-07-09."
            value={head}
            onChange={(event) => {
              if (!held.handleChange(event.target.value)) setHead(event.target.value);
            }}
            {...held.boxProps}
          />
        )}
      </Field>
      <HeldNote rest={held.rest} onDrop={held.drop} className="-mt-2" />
      {text.length >= PAUSED_CHARS && <p className="text-xs text-muted-foreground">Long text: matching runs when you pause typing.</p>}
      <div>
        <ClearButton
          disabled={pattern === "" && text === ""}
          onClear={() => {
            setPattern("");
            held.clear();
            setHead("");
          }}
        />
      </div>
      {outcome?.ok === false && <ToolError>{outcome.error}</ToolError>}
      {highlight !== null && outcome?.ok && (
        <div className="flex flex-col gap-3">
          <div className="flex flex-wrap items-center gap-2">
            <Badge className="whitespace-normal" tone="primary" data-slot="match-count">
              {matchCountText(matches.length)}
            </Badge>
            {matches.length >= MAX_REGEX_MATCHES && <span className="text-xs text-muted-foreground">Showing the first 500 only.</span>}
          </div>
          <pre
            data-slot="regex-highlight"
            className="max-h-64 overflow-auto rounded-md border border-border bg-muted/40 p-3 font-mono text-xs break-words whitespace-pre-wrap"
          >
            {highlight.segments.map((segment, index) =>
              segment.match ? (
                <mark key={index} className="rounded-sm bg-primary/25 text-inherit">
                  {segment.text}
                </mark>
              ) : (
                <span key={index}>{segment.text}</span>
              ),
            )}
          </pre>
          <PreviewNote preview={highlight.preview} className="-mt-2" />
          {withGroups && (
            <ul data-slot="regex-groups" className="flex flex-col divide-y divide-border rounded-md border border-border">
              {matches.slice(0, LISTED_MATCHES).map((match, index) => (
                <li key={index} className="flex flex-wrap items-center gap-2 px-3 py-2">
                  <code className="font-mono text-xs break-all">{match.text}</code>
                  {match.groups.map((group, groupIndex) => (
                    <Badge key={groupIndex} tone="muted" className="whitespace-normal font-mono break-all">
                      ${groupIndex + 1}: {group === "" ? "(empty)" : group}
                    </Badge>
                  ))}
                </li>
              ))}
            </ul>
          )}
        </div>
      )}
    </div>
  );
}
