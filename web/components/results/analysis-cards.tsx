"use client";

import { AlertTriangleIcon, CheckCircle2Icon, FileTextIcon, ListChecksIcon, ShieldAlertIcon } from "lucide-react";
import { Badge } from "@/components/ui/badge";
import { CopyButton } from "@/components/common/copy-button";
import type { Level, SuiteAnalysis, SuiteRisk } from "@/lib/generation/types";
import { cn } from "@/lib/utils";
import { FieldLabel, SectionCard } from "./parts";
import { gapsClipboardText } from "./test-plan-figures";

export function RequirementSummaryCard({ analysis, flashed }: { analysis: SuiteAnalysis; flashed: boolean }) {
  const { summary } = analysis;
  return (
    <SectionCard id="section-requirement-summary" title="Requirement Summary" icon={<FileTextIcon />} flashed={flashed}>
      <div className="grid gap-4">
        <div>
          <FieldLabel>Feature Name</FieldLabel>
          <p className="text-sm font-medium">{summary.featureName}</p>
        </div>
        <div>
          <FieldLabel>Objective</FieldLabel>
          <p className="text-sm whitespace-pre-wrap">{summary.objective}</p>
        </div>
        <div className="grid gap-4 sm:grid-cols-2">
          <BadgeList label="Primary Actor(s)" items={summary.primaryActors} />
          <BadgeList label="Affected Module(s)" items={summary.affectedModules} />
        </div>
        <div>
          <FieldLabel>Main Workflow</FieldLabel>
          <div className="rounded-md border border-border bg-muted/40 p-3 text-sm whitespace-pre-wrap">{summary.mainWorkflow}</div>
        </div>
      </div>
    </SectionCard>
  );
}

function BadgeList({ label, items }: { label: string; items: string[] }) {
  return (
    <div>
      <FieldLabel>{label}</FieldLabel>
      <div className="flex flex-wrap gap-1.5">
        {items.map((item, index) => (
          <Badge key={`${index}-${item}`} tone="outline">{item}</Badge>
        ))}
      </div>
    </div>
  );
}

export function BusinessRulesCard({ rules, flashed }: { rules: string[]; flashed: boolean }) {
  return (
    <SectionCard id="section-business-rules" title="Extracted Business Rules" icon={<ListChecksIcon />} flashed={flashed}>
      {rules.length === 0 ? (
        <p className="text-sm text-muted-foreground">No business rules were identified.</p>
      ) : (
        <ul className="grid gap-2">
          {rules.map((rule, index) => (
            <li key={index} className="flex gap-2 text-sm">
              <CheckCircle2Icon className="mt-0.5 size-4 shrink-0 text-success" aria-hidden="true" />
              <span className="whitespace-pre-wrap">{rule}</span>
            </li>
          ))}
        </ul>
      )}
    </SectionCard>
  );
}

export function RequirementGapsCard({ featureName, gaps, flashed }: { featureName: string; gaps: string[]; flashed: boolean }) {
  return (
    <SectionCard
      id="section-requirement-gaps"
      title="Requirement Gaps"
      icon={<AlertTriangleIcon />}
      flashed={flashed}
      action={<CopyButton text={gaps.length > 0 ? gapsClipboardText(featureName, gaps) : ""} label="Copy for BA/PO" />}
    >
      {gaps.length === 0 ? (
        <p className="text-sm text-muted-foreground">No critical requirement gaps identified for basic functional testing.</p>
      ) : (
        <div className="grid gap-3">
          <ul className="grid gap-2">
            {gaps.map((gap, index) => (
              <li key={index} className="flex gap-2 text-sm">
                <AlertTriangleIcon className="mt-0.5 size-4 shrink-0 text-warning" aria-hidden="true" />
                <span className="whitespace-pre-wrap">{gap}</span>
              </li>
            ))}
          </ul>
          <p className="text-xs text-muted-foreground">Clarify these with the Product Owner or Business Analyst before testing begins.</p>
        </div>
      )}
    </SectionCard>
  );
}

const RISK_TINTS: Record<Level, string> = {
  High: "border-destructive/30 bg-destructive/5",
  Medium: "border-level-medium/30 bg-level-medium/5",
  Low: "border-border bg-muted/40",
};

const RISK_LEVEL_TEXT: Record<Level, string> = {
  High: "text-destructive",
  Medium: "text-level-medium",
  Low: "text-muted-foreground",
};

export function RiskAssessmentCard({ risks, flashed }: { risks: SuiteRisk[]; flashed: boolean }) {
  return (
    <SectionCard id="section-risk-assessment" title="Risk Assessment" icon={<ShieldAlertIcon />} flashed={flashed}>
      {risks.length === 0 ? (
        <p className="text-sm text-muted-foreground">No significant risk areas were identified for this requirement.</p>
      ) : (
        <div className="grid gap-3 md:grid-cols-2">
          {risks.map((risk, index) => (
            <RiskBox key={index} risk={risk} />
          ))}
        </div>
      )}
    </SectionCard>
  );
}

function RiskBox({ risk }: { risk: SuiteRisk }) {
  const details = [
    ["Likelihood", risk.likelihood],
    ["Impact", risk.impact],
    ["Mitigation", risk.mitigation],
  ].filter((detail): detail is [string, string] => typeof detail[1] === "string" && detail[1] !== "");
  return (
    <div className={cn("grid gap-1.5 rounded-md border p-3", RISK_TINTS[risk.level])}>
      <p className={cn("text-xs font-semibold tracking-wide", RISK_LEVEL_TEXT[risk.level])}>{risk.level.toUpperCase()}</p>
      <p className="text-sm font-medium">{risk.area}</p>
      <p className="text-sm text-muted-foreground whitespace-pre-wrap">{risk.explanation}</p>
      {details.length > 0 && (
        <div className="grid gap-0.5 text-xs">
          {details.map(([label, value]) => (
            <p key={label}>
              <span className="font-medium">{label}:</span> {value}
            </p>
          ))}
        </div>
      )}
    </div>
  );
}
