"use client";

import { ClipboardListIcon } from "lucide-react";
import { useMemo } from "react";
import { Badge } from "@/components/ui/badge";
import { CategoryBadge } from "@/components/suites/badges";
import { formatDuration } from "@/lib/format";
import type { Priority, TestCategory, TestSuite } from "@/lib/generation/types";
import { CATEGORY_BADGE_CLASSES, PRIORITY_BADGE_CLASSES } from "@/lib/suites/constants";
import { FieldLabel, SectionCard } from "./parts";
import { countByFirstAppearance } from "./test-plan-figures";

const PROVIDED_FIELDS = [
  ["Requirement ID", "requirementRef"],
  ["User Story", "userStory"],
  ["Acceptance Criteria", "acceptanceCriteria"],
  ["Business Rules", "businessRules"],
  ["Additional Context", "additionalContext"],
  ["API Documentation", "apiDocumentation"],
  ["UI Notes", "uiNotes"],
] as const;

export function GenerationOverview({ suite, flashed }: { suite: TestSuite; flashed: boolean }) {
  const { testCases } = suite;
  const byCategory = useMemo(() => countByFirstAppearance(testCases, (testCase) => testCase.category), [testCases]);
  const byPriority = useMemo(() => countByFirstAppearance(testCases, (testCase) => testCase.priority), [testCases]);
  return (
    <SectionCard id="section-generation-overview" title="Generation Overview" icon={<ClipboardListIcon />} flashed={flashed}>
      <div className="grid gap-6 md:grid-cols-2">
        <div className="grid content-start gap-4">
          <h3 className="text-sm font-semibold">What you provided</h3>
          {PROVIDED_FIELDS.map(([label, key]) => {
            const text = (suite.input[key] ?? "").trim();
            if (text === "") return null;
            return (
              <div key={key}>
                <FieldLabel>{label}</FieldLabel>
                <p className="text-sm whitespace-pre-wrap">{text}</p>
              </div>
            );
          })}
          <div>
            <FieldLabel>Testing Categories Requested</FieldLabel>
            <div className="flex flex-wrap gap-1.5">
              {suite.input.testingCategories.map((category) => (
                <CategoryBadge key={category} category={category} />
              ))}
            </div>
          </div>
        </div>
        <div className="grid content-start gap-4">
          <h3 className="text-sm font-semibold">What was generated</h3>
          {suite.generationDurationMs !== undefined && (
            <div className="w-fit rounded-md border border-border bg-muted/40 px-4 py-2">
              <p className="text-lg font-semibold">{formatDuration(suite.generationDurationMs)}</p>
              <p className="text-xs text-muted-foreground">Generation time</p>
            </div>
          )}
          {byCategory.length > 0 && (
            <div>
              <FieldLabel>Test Cases by Category</FieldLabel>
              <div className="flex flex-wrap gap-1.5">
                {byCategory.map(({ value, count }) => (
                  <Badge key={value} tone="none" className={CATEGORY_BADGE_CLASSES[value as TestCategory]}>{`${value}: ${count}`}</Badge>
                ))}
              </div>
            </div>
          )}
          {byPriority.length > 0 && (
            <div>
              <FieldLabel>Test Cases by Priority</FieldLabel>
              <div className="flex flex-wrap gap-1.5">
                {byPriority.map(({ value, count }) => (
                  <Badge key={value} tone="none" className={PRIORITY_BADGE_CLASSES[value as Priority]}>{`${value}: ${count}`}</Badge>
                ))}
              </div>
            </div>
          )}
        </div>
      </div>
    </SectionCard>
  );
}
