"use client";

import { DownloadIcon } from "lucide-react";
import { useState } from "react";
import { CopyButton } from "@/components/common/copy-button";
import { Button } from "@/components/ui/button";
import { Input } from "@/components/ui/input";
import { slugify } from "@/lib/host/download";
import {
  buildBugReport,
  EMPTY_BUG_REPORT,
  hasBugReportText,
  PRIORITIES,
  SEVERITIES,
  type BugPriority,
  type BugReportFields,
  type BugSeverity,
} from "@/lib/tools/bug-report";
import { Field } from "@/components/ui/field";
import { NativeSelect } from "@/components/ui/native-select";
import { ClearButton, saveTextFile, ToolIntro, ToolTextArea } from "./tool-controls";

export function BugReportTemplate() {
  const [fields, setFields] = useState<BugReportFields>(EMPTY_BUG_REPORT);
  const set = <K extends keyof BugReportFields>(key: K, value: BugReportFields[K]) => setFields((current) => ({ ...current, [key]: value }));
  const report = buildBugReport(fields);
  const hasText = hasBugReportText(fields);

  return (
    <div className="flex flex-col gap-4">
      <ToolIntro>Fill in the fields and copy a consistently-formatted Markdown bug report for your tracker.</ToolIntro>
      <Field label="Title" className="gap-1.5">
        {({ id }) => (
          <Input id={id} placeholder="Login button unresponsive after failed attempt" value={fields.title} onChange={(event) => set("title", event.target.value)} />
        )}
      </Field>
      <div className="grid gap-3 @md:grid-cols-2">
        <Field label="Severity" className="gap-1.5">
          {({ id }) => (
            <NativeSelect id={id} value={fields.severity} onChange={(event) => set("severity", event.target.value as BugSeverity)}>
              {SEVERITIES.map((severity) => (
                <option key={severity} value={severity}>
                  {severity}
                </option>
              ))}
            </NativeSelect>
          )}
        </Field>
        <Field label="Priority" className="gap-1.5">
          {({ id }) => (
            <NativeSelect id={id} value={fields.priority} onChange={(event) => set("priority", event.target.value as BugPriority)}>
              {PRIORITIES.map((priority) => (
                <option key={priority} value={priority}>
                  {priority}
                </option>
              ))}
            </NativeSelect>
          )}
        </Field>
      </div>
      <Field label="Environment" className="gap-1.5">
        {({ id }) => (
          <Input id={id} placeholder="Windows 11, app v1.0.0, Ollama llama3.2" value={fields.environment} onChange={(event) => set("environment", event.target.value)} />
        )}
      </Field>
      <Field label="Steps to reproduce (one per line)" className="gap-1.5">
        {({ id }) => (
          <ToolTextArea
            id={id}
            rows={4}
            placeholder={"Open the login page\nEnter a wrong password\nClick Login twice"}
            value={fields.steps}
            onChange={(event) => set("steps", event.target.value)}
          />
        )}
      </Field>
      <div className="grid gap-3 @xl:grid-cols-2">
        <Field label="Expected result" className="gap-1.5">
          {({ id }) => (
            <ToolTextArea
              id={id}
              rows={3}
              placeholder="An error message appears and the button stays clickable."
              value={fields.expected}
              onChange={(event) => set("expected", event.target.value)}
            />
          )}
        </Field>
        <Field label="Actual result" className="gap-1.5">
          {({ id }) => (
            <ToolTextArea
              id={id}
              rows={3}
              placeholder="The button stays disabled until a page refresh."
              value={fields.actual}
              onChange={(event) => set("actual", event.target.value)}
            />
          )}
        </Field>
      </div>
      <section aria-label="Markdown preview" className="flex flex-col gap-2">
        <div className="flex flex-wrap items-center gap-2">
          <h3 className="mr-auto text-sm font-medium">Markdown preview</h3>
          <CopyButton text={report} label="Copy Markdown" />
          <Button
            size="sm"
            variant="outline"
            disabled={!hasText}
            onClick={() => void saveTextFile(report, `${slugify(fields.title === "" ? "bug-report" : fields.title)}.md`, "text/markdown")}
          >
            <DownloadIcon />
            Download
          </Button>
          <ClearButton disabled={!hasText} onClear={() => setFields(EMPTY_BUG_REPORT)} />
        </div>
        {/* Shown as text: whatever the fields hold is never read as markup. */}
        <pre data-slot="bug-report-preview" className="overflow-auto rounded-md border border-border bg-muted/40 p-3 font-mono text-xs break-words whitespace-pre-wrap">
          {report}
        </pre>
      </section>
    </div>
  );
}
