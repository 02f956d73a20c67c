"use client";

import {
  BookOpenIcon,
  CheckCircle2Icon,
  ClipboardCheckIcon,
  CodeIcon,
  CopyIcon,
  FileTextIcon,
  InfoIcon,
  LayersIcon,
  ListChecksIcon,
  MonitorIcon,
  ScaleIcon,
  SparklesIcon,
  TagIcon,
} from "lucide-react";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { toast } from "@/lib/toast";
import { cn } from "@/lib/utils";
import { ConfirmDialog } from "@/components/common/confirm-dialog";
import { exampleToText, GENERATE_EXAMPLES, type GenerateExample } from "./examples";

const COPIED_MS = 2_000;

function Section({ icon, title, notes = [], children }: { icon: ReactNode; title: string; notes?: string[]; children: ReactNode }) {
  return (
    <section className="flex flex-col gap-2" aria-label={title}>
      <h3 className="flex items-center gap-2 text-sm font-semibold [&_svg]:size-4 [&_svg]:text-primary">
        {icon}
        {title}
      </h3>
      {children}
      {notes.map((note) => (
        <p key={note} className="flex items-center gap-1.5 text-xs text-success">
          <CheckCircle2Icon aria-hidden className="size-3.5" />
          {note}
        </p>
      ))}
    </section>
  );
}

function Detail({ label, value }: { label: string; value: string }) {
  return (
    <div className="min-w-0 flex-1 rounded-md border border-border bg-muted/40 px-3 py-2">
      <p className="text-xs text-muted-foreground">{label}</p>
      <p className="truncate text-sm font-medium">{value}</p>
    </div>
  );
}

function Body({ text }: { text: string }) {
  return <p className="rounded-md border border-border bg-muted/40 px-3 py-2 text-sm whitespace-pre-line">{text}</p>;
}

function Pills({ items }: { items: readonly string[] }) {
  return (
    <div className="flex flex-wrap gap-1.5">
      {items.map((item) => (
        <span key={item} className="rounded-full bg-primary/10 px-2.5 py-0.5 text-xs font-medium text-primary">
          {item}
        </span>
      ))}
    </div>
  );
}

export function ExampleDialog({
  open,
  onOpenChange,
  formHasContent,
  onUse,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  formHasContent: boolean;
  onUse: (example: GenerateExample) => void;
}) {
  // Kept while the page is open, across openings of the dialog.
  const [selected, setSelected] = useState(0);
  const [copied, setCopied] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const example = GENERATE_EXAMPLES[selected];

  async function copy() {
    try {
      await navigator.clipboard.writeText(exampleToText(example));
    } catch {
      toast.error("Couldn't copy to clipboard.");
      return;
    }
    toast.success("Example copied to clipboard.");
    setCopied(true);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), COPIED_MS);
  }

  function use() {
    if (formHasContent) setConfirming(true);
    else onUse(example);
  }

  return (
    <Dialog open={open} onOpenChange={(next) => onOpenChange(next)}>
      <DialogContent showCloseButton={false} className="max-h-[90vh] overflow-y-auto sm:max-w-3xl">
        <DialogHeader>
          <DialogTitle>Example Requirement</DialogTitle>
          <DialogDescription>
            Use one of these samples as a reference when writing your own requirement. A well-structured requirement helps
            Tevarion generate more accurate and comprehensive test cases.
          </DialogDescription>
        </DialogHeader>

        <div role="group" aria-label="Examples" className="flex flex-wrap gap-2">
          {GENERATE_EXAMPLES.map((entry, index) => (
            <button
              key={entry.featureName}
              type="button"
              aria-pressed={index === selected}
              onClick={() => setSelected(index)}
              className={cn(
                "rounded-full border border-border px-3 py-1 text-sm transition-colors hover:bg-accent",
                index === selected && "border-primary bg-primary/10 text-primary",
              )}
            >
              {entry.featureName}
            </button>
          ))}
        </div>

        <div className="flex flex-wrap gap-x-6 gap-y-1 text-xs text-muted-foreground">
          <p>
            <span className="font-semibold text-destructive">Required</span>: Feature Name, Module, User Story, Acceptance
            Criteria
          </p>
          <p>
            <span className="font-semibold">Optional</span>: Requirement ID, Business Rules, Additional Context, API
            Documentation, UI Notes
          </p>
        </div>

        <div className="flex flex-col gap-5">
          <Section icon={<TagIcon />} title="Feature Details">
            <div className="flex flex-col gap-2 sm:flex-row">
              <Detail label="Feature Name" value={example.featureName} />
              <Detail label="Module" value={example.module} />
              <Detail label="Requirement ID" value={example.requirementRef} />
            </div>
          </Section>
          <Section icon={<BookOpenIcon />} title="User Story" notes={["Clearly describes who the user is, what they want, and why."]}>
            <Body text={example.userStory} />
          </Section>
          <Section
            icon={<ListChecksIcon />}
            title="Acceptance Criteria"
            notes={["Uses Given / When / Then format.", "Easy to convert into test cases."]}
          >
            <ul className="list-disc space-y-1 rounded-md border border-border bg-muted/40 py-2 pr-3 pl-7 text-sm">
              {example.acceptanceCriteria.split("\n").map((line, index) => (
                <li key={index}>{line}</li>
              ))}
            </ul>
          </Section>
          <Section icon={<ScaleIcon />} title="Business Rules" notes={["Documents important constraints."]}>
            <Body text={example.businessRules} />
          </Section>
          <Section icon={<InfoIcon />} title="Additional Context">
            <Body text={example.additionalContext} />
          </Section>
          <Section icon={<CodeIcon />} title="API Documentation">
            <pre className="overflow-x-auto rounded-md border border-border bg-muted/40 px-3 py-2 font-mono text-xs">
              {example.apiDocumentation}
            </pre>
          </Section>
          <Section icon={<MonitorIcon />} title="UI Notes">
            <Body text={example.uiNotes} />
          </Section>
          <Section icon={<LayersIcon />} title="Testing Categories">
            <Pills items={example.testingCategories} />
          </Section>
          <section
            aria-label="Estimated AI Output"
            className="flex flex-col gap-2 rounded-lg border border-primary/30 bg-primary/5 p-4"
          >
            <h3 className="flex items-center gap-2 text-sm font-semibold">
              <SparklesIcon aria-hidden className="size-4 text-primary" />
              Estimated AI Output
            </h3>
            <p className="flex items-center gap-2 text-sm">
              <FileTextIcon aria-hidden className="size-4 text-muted-foreground" />
              Approximately 5-10 test cases
            </p>
            <p className="text-xs font-medium text-muted-foreground">Coverage</p>
            <Pills items={example.testingCategories} />
          </section>
        </div>

        <DialogFooter>
          <Button variant="outline" onClick={() => onOpenChange(false)}>
            Close
          </Button>
          <Button variant="outline" onClick={copy}>
            {copied ? <ClipboardCheckIcon className="text-success" /> : <CopyIcon />}
            {copied ? "Copied!" : "Copy Example"}
          </Button>
          <Button onClick={use}>Use This Example</Button>
        </DialogFooter>

        <ConfirmDialog
          open={confirming}
          onOpenChange={setConfirming}
          title="Replace what you've entered?"
          description="Loading the example will overwrite the fields you've already filled in on this form. This can't be undone."
          confirmLabel="Replace"
          onConfirm={() => onUse(example)}
        />
      </DialogContent>
    </Dialog>
  );
}
