"use client";

import { SparklesIcon } from "lucide-react";
import { useId, type ReactNode } from "react";
import { Button } from "@/components/ui/button";
import { Field } from "@/components/ui/field";
import { Input } from "@/components/ui/input";
import { NativeSelect } from "@/components/ui/native-select";
import { TRACKER_LABELS, type BugEdit } from "@/lib/bugs/dialog-state";
import { PRIORITIES, SEVERITIES, type Priority, type Severity } from "@/lib/generation/types";
import { AzureDevOpsIcon, GitHubIcon, JiraIcon, TrelloIcon } from "@/lib/trackers/icons";
import type { IntegrationProviderId } from "@/lib/trackers/types";

const TRACKER_ICONS: Record<IntegrationProviderId, (props: { className?: string }) => ReactNode> = {
  jira: JiraIcon,
  azure: AzureDevOpsIcon,
  github: GitHubIcon,
  trello: TrelloIcon,
};

const CONTROL =
  "w-full rounded-md border border-input bg-background px-3 py-2 text-sm outline-none placeholder:text-muted-foreground focus-visible:border-ring focus-visible:ring-2 focus-visible:ring-ring/40";

// The drafted report, editable before it is filed.
export function BugDraftForm({
  edit,
  onChange,
  connected,
  trackersLoaded,
  filing,
  onRegenerate,
  onConnectTracker,
}: {
  edit: BugEdit;
  onChange: <K extends keyof BugEdit>(field: K, value: BugEdit[K]) => void;
  connected: readonly IntegrationProviderId[];
  trackersLoaded: boolean;
  filing: boolean;
  onRegenerate: () => void;
  onConnectTracker: () => void;
}) {
  const ids = useId();
  const Icon = edit.provider ? TRACKER_ICONS[edit.provider] : null;
  return (
    <div className="flex flex-col gap-3">
      <p className="flex flex-wrap items-center gap-2 rounded-md border border-primary/25 bg-primary/5 px-3 py-2 text-xs">
        <SparklesIcon aria-hidden className="size-3.5 text-primary" />
        AI-drafted from the failed execution. Review and edit before filing.
        <button type="button" className="font-medium text-primary underline-offset-4 hover:underline" onClick={onRegenerate} disabled={filing}>
          Regenerate
        </button>
      </p>
      {/* Where the bug goes comes first, in sight without scrolling in a small window. */}
      <div className="grid grid-cols-3 gap-3">
        <Field label="Priority" htmlFor={`${ids}-priority`}>
          <NativeSelect id={`${ids}-priority`} value={edit.priority} onChange={(event) => onChange("priority", event.currentTarget.value as Priority)}>
            {PRIORITIES.map((option) => (
              <option key={option}>{option}</option>
            ))}
          </NativeSelect>
        </Field>
        <Field label="Severity" htmlFor={`${ids}-severity`}>
          <NativeSelect id={`${ids}-severity`} value={edit.severity} onChange={(event) => onChange("severity", event.currentTarget.value as Severity)}>
            {SEVERITIES.map((option) => (
              <option key={option}>{option}</option>
            ))}
          </NativeSelect>
        </Field>
        {trackersLoaded && connected.length === 0 ? (
          <div className="flex min-w-0 flex-col gap-1">
            <span className="text-sm font-medium">File To</span>
            <Button variant="outline" onClick={onConnectTracker}>
              Connect a Tracker
            </Button>
          </div>
        ) : (
          <Field label="File To" htmlFor={`${ids}-tracker`}>
            <div className="relative min-w-0">
              {Icon && (
                <span className="pointer-events-none absolute top-1/2 left-2.5 z-10 -translate-y-1/2 [&_svg]:size-4">
                  <Icon />
                </span>
              )}
              <NativeSelect
                id={`${ids}-tracker`}
                value={edit.provider ?? ""}
                selectClassName={Icon ? "pl-8" : undefined}
                onChange={(event) => {
                  const value = event.currentTarget.value;
                  onChange("provider", value === "" ? null : (value as IntegrationProviderId));
                }}
              >
                {edit.provider === null && <option value="">Select...</option>}
                {connected.map((tracker) => (
                  <option key={tracker} value={tracker}>
                    {TRACKER_LABELS[tracker]}
                  </option>
                ))}
              </NativeSelect>
            </div>
          </Field>
        )}
      </div>
      <Field label="Title" htmlFor={`${ids}-title`} error={edit.title.trim() === "" ? "Title is required." : undefined}>
        {(control) => <Input {...control} value={edit.title} onChange={(event) => onChange("title", event.currentTarget.value)} />}
      </Field>
      <Field label="Description" htmlFor={`${ids}-description`}>
        <textarea id={`${ids}-description`} rows={3} className={CONTROL} value={edit.description} onChange={(event) => onChange("description", event.currentTarget.value)} />
      </Field>
      <Field label="Steps to Reproduce (one per line)" htmlFor={`${ids}-steps`}>
        <textarea id={`${ids}-steps`} rows={5} className={CONTROL} value={edit.stepsText} onChange={(event) => onChange("stepsText", event.currentTarget.value)} />
      </Field>
      <div className="grid grid-cols-2 gap-3">
        <Field label="Expected Result" htmlFor={`${ids}-expected`}>
          <textarea id={`${ids}-expected`} rows={4} className={CONTROL} value={edit.expectedResult} onChange={(event) => onChange("expectedResult", event.currentTarget.value)} />
        </Field>
        <Field label="Actual Result" htmlFor={`${ids}-actual`}>
          <textarea id={`${ids}-actual`} rows={4} className={CONTROL} value={edit.actualResult} onChange={(event) => onChange("actualResult", event.currentTarget.value)} />
        </Field>
      </div>
    </div>
  );
}
