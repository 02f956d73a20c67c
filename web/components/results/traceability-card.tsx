"use client";

import { GitBranchIcon } from "lucide-react";
import Link from "next/link";
import { Badge } from "@/components/ui/badge";
import { buttonVariants } from "@/components/ui/button";
import { plural } from "@/lib/format";
import type { TraceabilityEntry } from "@/lib/generation/types";
import { SectionCard } from "./parts";
import { traceabilityCoverage } from "./test-plan-figures";

export function TraceabilityCard({
  traceability,
  flashed,
  onOpenTestCase,
}: {
  traceability: TraceabilityEntry[];
  flashed: boolean;
  onOpenTestCase: (id: string) => void;
}) {
  const coverage = traceabilityCoverage(traceability);
  return (
    <SectionCard id="section-coverage" title="Acceptance Criteria Traceability Matrix" icon={<GitBranchIcon />} flashed={flashed}>
      {traceability.length === 0 ? (
        <div className="flex flex-col items-center gap-3 py-6 text-center">
          <p className="text-sm text-muted-foreground">No traceability has been generated yet.</p>
          <Link href="/generate" className={buttonVariants({ variant: "outline" })}>
            Generate Test Cases
          </Link>
        </div>
      ) : (
        <div className="grid gap-4">
          <div>
            <p className="text-2xl font-semibold">{`${coverage.percent}% Coverage`}</p>
            <p className="text-sm text-muted-foreground">
              {`${coverage.covered} of ${coverage.entries} acceptance criteria are covered by ${plural(coverage.testCaseCount, "test case")}.`}
            </p>
          </div>
          <div className="overflow-x-auto rounded-md border border-border">
            <table className="w-full text-sm">
              <thead className="bg-muted/50 text-left text-xs text-muted-foreground">
                <tr>
                  <th className="px-3 py-2 font-medium">Acceptance Criterion</th>
                  <th className="px-3 py-2 font-medium">Test Cases</th>
                </tr>
              </thead>
              <tbody>
                {traceability.map((entry, index) => (
                  <tr key={index} className="border-t border-border align-top">
                    <td className="px-3 py-2 whitespace-pre-wrap">{entry.acceptanceCriterion}</td>
                    <td className="px-3 py-2">
                      <div className="flex flex-wrap gap-1">
                        {entry.testCaseIds.length === 0 ? (
                          <Badge tone="destructive">Not Covered</Badge>
                        ) : (
                          entry.testCaseIds.map((id, position) => (
                            <button
                              key={`${position}-${id}`}
                              type="button"
                              onClick={() => onOpenTestCase(id)}
                              className="rounded-md border border-primary/30 bg-primary/10 px-1.5 py-0.5 font-mono text-xs font-medium text-primary hover:bg-primary/20"
                            >
                              {id}
                            </button>
                          ))
                        )}
                      </div>
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
        </div>
      )}
    </SectionCard>
  );
}
