"use client";

import { ChevronDownIcon, LayersIcon } from "lucide-react";
import { useState } from "react";
import { Badge } from "@/components/ui/badge";
import { SearchInput } from "@/components/common/search-input";
import { plural } from "@/lib/format";
import type { ScenarioItem, TestCategory } from "@/lib/generation/types";
import { CATEGORY_BADGE_CLASSES } from "@/lib/suites/constants";
import { SectionCard } from "./parts";
import { groupScenarios } from "./test-plan-figures";

export function ScenariosCard({ scenarios, flashed }: { scenarios: ScenarioItem[]; flashed: boolean }) {
  const [query, setQuery] = useState("");
  const groups = groupScenarios(scenarios, query);
  return (
    <SectionCard id="section-scenarios" title="High-Level Test Scenarios" icon={<LayersIcon />} flashed={flashed}>
      {scenarios.length === 0 ? (
        <p className="text-sm text-muted-foreground">No high-level scenarios were identified.</p>
      ) : (
        <div className="grid gap-4">
          <SearchInput value={query} onChange={setQuery} placeholder="Search scenarios or testing option..." aria-label="Search scenarios" />
          {groups.length === 0 ? (
            <p className="text-sm text-muted-foreground">No scenarios match your search.</p>
          ) : (
            <div className="grid gap-2">
              {groups.map((group) => (
                // Several sections may be open; all start open.
                <details key={group.category} open className="group rounded-md border border-border">
                  <summary className="flex cursor-pointer list-none items-center gap-2 px-3 py-2 [&::-webkit-details-marker]:hidden">
                    <Badge tone="none" className={CATEGORY_BADGE_CLASSES[group.category as TestCategory]}>{group.category}</Badge>
                    <span className="text-sm text-muted-foreground">{plural(group.scenarios.length, "scenario")}</span>
                    <ChevronDownIcon className="ml-auto size-4 transition-transform group-open:rotate-180" aria-hidden="true" />
                  </summary>
                  <ul className="grid gap-2 border-t border-border p-3">
                    {group.scenarios.map((scenario, index) => (
                      <li key={`${index}-${scenario.title}`}>
                        <p className="text-sm font-medium">{scenario.title}</p>
                        <p className="line-clamp-2 text-sm text-muted-foreground">{scenario.description}</p>
                      </li>
                    ))}
                  </ul>
                </details>
              ))}
            </div>
          )}
        </div>
      )}
    </SectionCard>
  );
}
