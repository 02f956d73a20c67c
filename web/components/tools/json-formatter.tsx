"use client";

import { DownloadIcon } from "lucide-react";
import { useState } from "react";
import { CopyButton } from "@/components/common/copy-button";
import { Button } from "@/components/ui/button";
import { formatJson } from "@/lib/tools/json-tools";
import { ClearButton, saveTextFile, ToolError, ToolField, ToolIntro, ToolTextArea } from "./tool-controls";

export function JsonFormatter() {
  const [input, setInput] = useState("");
  const [output, setOutput] = useState("");
  const [error, setError] = useState<string | null>(null);

  function run(style: "format" | "minify") {
    const outcome = formatJson(input, style);
    setOutput(outcome.ok ? outcome.output : "");
    setError(outcome.ok ? null : outcome.error);
  }

  const blank = input.trim() === "";
  return (
    <div className="flex flex-col gap-4">
      <ToolIntro>Paste JSON to validate, pretty-print, or minify. Nothing leaves this window.</ToolIntro>
      <ToolTextArea
        aria-label="JSON input"
        rows={8}
        mono
        placeholder='{"paste": "your JSON here"}'
        value={input}
        onChange={(event) => setInput(event.target.value)}
        aria-invalid={error !== null || undefined}
      />
      <div className="flex flex-wrap items-center gap-2">
        <Button size="sm" disabled={blank} onClick={() => run("format")}>
          Format
        </Button>
        <Button size="sm" variant="secondary" disabled={blank} onClick={() => run("minify")}>
          Minify
        </Button>
        <CopyButton text={output} />
        <Button size="sm" variant="outline" disabled={output === ""} onClick={() => void saveTextFile(output, "formatted.json", "application/json")}>
          <DownloadIcon />
          Download
        </Button>
        <ClearButton
          disabled={input === "" && output === ""}
          onClear={() => {
            setInput("");
            setOutput("");
            setError(null);
          }}
        />
      </div>
      {error !== null && <ToolError>{error}</ToolError>}
      {output !== "" && (
        <ToolField label="Formatted output">
          {(id) => <ToolTextArea id={id} rows={12} mono readOnly value={output} />}
        </ToolField>
      )}
    </div>
  );
}
