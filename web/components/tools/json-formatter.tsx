"use client";

import { DownloadIcon } from "lucide-react";
import { useRef, useState } from "react";
import { CopyButton } from "@/components/common/copy-button";
import { Field } from "@/components/ui/field";
import { Button } from "@/components/ui/button";
import { formatJson, type JsonOutcome } from "@/lib/tools/json-tools";
import { runInWorker, runsOffThread } from "@/lib/tools/text-work";
import { ON_DEMAND_CHARS, previewText, type TextPreview } from "@/lib/tools/text-preview";
import { HeldTextArea } from "./held-text-area";
import { ClearButton, OnDemandNote, PreviewNote, saveTextFile, ToolError, ToolIntro, ToolTextArea } from "./tool-controls";
import { useHeldText } from "./use-held-text";

interface Formatted {
  text: string;
  preview: TextPreview;
}

interface Input {
  empty: boolean;
  blank: boolean;
  large: boolean;
}

const NO_INPUT: Input = { empty: true, blank: true, large: false };

// The input is left to the browser and read when a button asks for it: a
// controlled box of megabytes is copied and compared on every keystroke.
// A long paste keeps most of itself out of the box (see useHeldText).
export function JsonFormatter() {
  const held = useHeldText((head, rest) => {
    if (held.box.current) held.box.current.value = head;
    noteInput(head, rest);
  });
  const [input, setInput] = useState(NO_INPUT);
  const [output, setOutput] = useState<Formatted | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  // Bumped by every request and by Clear, so a late answer never lands.
  const serial = useRef(0);

  function show(outcome: JsonOutcome) {
    setOutput(outcome.ok ? { text: outcome.output, preview: previewText(outcome.output) } : null);
    setError(outcome.ok ? null : outcome.error);
  }

  async function run(style: "format" | "minify") {
    const text = held.whole(held.box.current?.value ?? "");
    const id = ++serial.current;
    if (!runsOffThread(text)) {
      show(formatJson(text, style));
      return;
    }
    setBusy(true);
    try {
      const outcome = await runInWorker({ kind: "json", text, style });
      if (id === serial.current) show(outcome);
    } finally {
      if (id === serial.current) setBusy(false);
    }
  }

  // Of the whole text: the box's and the held part after it.
  function noteInput(value: string, rest: string) {
    // A search for one non-space character, not a trimmed copy of the text.
    const next = {
      empty: value === "" && rest === "",
      blank: !/\S/.test(value) && !/\S/.test(rest),
      large: value.length + rest.length > ON_DEMAND_CHARS,
    };
    setInput((last) => (last.empty === next.empty && last.blank === next.blank && last.large === next.large ? last : next));
  }

  const outputText = output?.text ?? "";
  return (
    <div className="flex flex-col gap-4">
      <ToolIntro>Paste JSON to validate, pretty-print, or minify. Nothing leaves this window.</ToolIntro>
      <HeldTextArea
        aria-label="JSON input"
        rows={8}
        mono
        placeholder='{"paste": "your JSON here"}'
        aria-invalid={error !== null || undefined}
        held={held}
        onText={(text) => noteInput(text, held.rest)}
        noteClassName="-mt-2"
      />
      {input.large && <OnDemandNote />}
      <div className="flex flex-wrap items-center gap-2">
        <Button size="sm" disabled={input.blank || busy} onClick={() => void run("format")}>
          Format
        </Button>
        <Button size="sm" variant="secondary" disabled={input.blank || busy} onClick={() => void run("minify")}>
          Minify
        </Button>
        <CopyButton text={outputText} />
        <Button size="sm" variant="outline" disabled={outputText === ""} onClick={() => void saveTextFile(outputText, "formatted.json", "application/json")}>
          <DownloadIcon />
          Download
        </Button>
        <ClearButton
          disabled={input.empty && output === null}
          onClear={() => {
            serial.current++;
            held.clear();
            if (held.box.current) held.box.current.value = "";
            setInput(NO_INPUT);
            setOutput(null);
            setError(null);
            setBusy(false);
          }}
        />
      </div>
      {busy && (
        <p role="status" className="text-sm text-muted-foreground">
          Working…
        </p>
      )}
      {error !== null && <ToolError>{error}</ToolError>}
      {output !== null && output.text !== "" && (
        <Field className="gap-1.5" label="Formatted output">
          {({ id }) => (
            <>
              <ToolTextArea id={id} rows={12} mono readOnly value={output.preview.text} />
              <PreviewNote preview={output.preview} />
            </>
          )}
        </Field>
      )}
    </div>
  );
}
