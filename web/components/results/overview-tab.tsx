"use client";

import { AlertTriangleIcon, Loader2Icon, SparklesIcon } from "lucide-react";
import { Button } from "@/components/ui/button";
import type { SuiteAnalysis, TestCategory, TestSuite } from "@/lib/generation/types";
import { cn } from "@/lib/utils";
import { BusinessRulesCard, RequirementGapsCard, RequirementSummaryCard, RiskAssessmentCard } from "./analysis-cards";
import { GenerationOverview } from "./generation-overview";
import {
  countHighOrCritical,
  highestRisk,
  missingCoverageTexts,
  traceabilityCoverage,
  type SectionId,
} from "./test-plan-figures";

type Tone = "default" | "primary" | "success" | "warning" | "destructive";

const TONE_CLASSES: Record<Tone, string> = {
  default: "text-foreground",
  primary: "text-primary",
  success: "text-success",
  warning: "text-warning",
  destructive: "text-destructive",
};

interface Tile {
  label: string;
  value: string;
  sub: string;
  tone: Tone;
  target: SectionId;
}

export function summaryTiles(suite: TestSuite, analysis: SuiteAnalysis): Tile[] {
  const risk = highestRisk(analysis.risks);
  const coverage = traceabilityCoverage(analysis.traceability).percent;
  const categories = new Set(suite.testCases.map((testCase) => testCase.category)).size;
  const gaps = analysis.gaps.length;
  return [
    { label: "Requirement Summary", value: "→", sub: "Objective, actors & workflow", tone: "default", target: "section-requirement-summary" },
    { label: "Business Rules", value: String(analysis.businessRules.length), sub: "extracted rules", tone: "primary", target: "section-business-rules" },
    {
      label: "Requirement Gaps",
      value: String(gaps),
      sub: gaps === 0 ? "none, looks complete" : "open questions",
      tone: gaps === 0 ? "success" : "warning",
      target: "section-requirement-gaps",
    },
    {
      label: "Risk Assessment",
      value: String(analysis.risks.length),
      sub: risk ? `highest: ${risk}` : "no risks identified",
      tone: risk === "High" ? "destructive" : risk === "Medium" ? "warning" : "success",
      target: "section-risk-assessment",
    },
    { label: "Scenarios", value: String(analysis.scenarios.length), sub: "high-level scenarios", tone: "default", target: "section-scenarios" },
    {
      label: "Test Cases",
      value: String(suite.testCases.length),
      sub: `${categories} categories · ${countHighOrCritical(suite.testCases)} high/critical`,
      tone: "primary",
      target: "section-test-cases",
    },
    {
      label: "Coverage",
      value: `${coverage}%`,
      sub: "acceptance criteria covered",
      tone: coverage === 100 ? "success" : coverage === 0 ? "destructive" : "warning",
      target: "section-coverage",
    },
  ];
}

export function OverviewTab({
  suite,
  analysis,
  missing,
  addingCoverage,
  onAddCoverage,
  flashedId,
  onOpenSection,
}: {
  suite: TestSuite;
  analysis: SuiteAnalysis;
  missing: TestCategory[];
  addingCoverage: boolean;
  onAddCoverage: () => void;
  flashedId: string | null;
  onOpenSection: (id: SectionId) => void;
}) {
  return (
    <div className="grid gap-4">
      {missing.length > 0 && <MissingCoverageBanner missing={missing} busy={addingCoverage} onAdd={onAddCoverage} />}
      <div className="grid grid-cols-2 gap-3 sm:grid-cols-4 xl:grid-cols-7">
        {summaryTiles(suite, analysis).map((tile) => (
          <button
            key={tile.label}
            type="button"
            onClick={() => onOpenSection(tile.target)}
            data-tone={tile.tone}
            className="flex flex-col items-start gap-0.5 rounded-lg border border-border bg-card p-3 text-left transition-colors hover:bg-accent"
          >
            <span className="text-xs font-medium text-muted-foreground">{tile.label}</span>
            <span className={cn("text-2xl font-semibold", TONE_CLASSES[tile.tone])}>{tile.value}</span>
            <span className="text-xs text-muted-foreground">{tile.sub}</span>
          </button>
        ))}
      </div>
      <GenerationOverview suite={suite} flashed={flashedId === "section-generation-overview"} />
      <RequirementSummaryCard analysis={analysis} flashed={flashedId === "section-requirement-summary"} />
      <BusinessRulesCard rules={analysis.businessRules} flashed={flashedId === "section-business-rules"} />
      <RequirementGapsCard featureName={suite.featureName} gaps={analysis.gaps} flashed={flashedId === "section-requirement-gaps"} />
      <RiskAssessmentCard risks={analysis.risks} flashed={flashedId === "section-risk-assessment"} />
    </div>
  );
}

function MissingCoverageBanner({ missing, busy, onAdd }: { missing: TestCategory[]; busy: boolean; onAdd: () => void }) {
  const texts = missingCoverageTexts(missing);
  return (
    <div role="status" className="flex flex-wrap items-center gap-3 rounded-lg border border-warning/30 bg-warning/10 p-4">
      <AlertTriangleIcon className="size-5 shrink-0 text-warning" aria-hidden="true" />
      <div className="min-w-0 flex-1">
        <p className="text-sm font-medium">{texts.title}</p>
        <p className="text-sm text-muted-foreground">{texts.detail}</p>
      </div>
      <Button onClick={onAdd} disabled={busy}>
        {busy ? <Loader2Icon className="animate-spin" /> : <SparklesIcon />}
        {busy ? "Generating..." : "Add missing coverage"}
      </Button>
    </div>
  );
}
