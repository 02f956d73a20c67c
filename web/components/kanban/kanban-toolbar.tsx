"use client";

import { AlertTriangleIcon, BugIcon, FlagIcon, LayoutListIcon, PinIcon, SparklesIcon, type LucideIcon } from "lucide-react";
import { AiBadge } from "@/components/common/ai-badge";
import { SearchInput } from "@/components/common/search-input";
import { PageHeader } from "@/components/shell/page-header";
import { Button } from "@/components/ui/button";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { KANBAN_TILES, type KanbanFilter } from "@/lib/kanban/cards";
import { cn } from "@/lib/utils";

const TILE_ICONS: Readonly<Record<KanbanFilter, LucideIcon>> = {
  all: LayoutListIcon,
  overdue: AlertTriangleIcon,
  "high-priority": FlagIcon,
  bugs: BugIcon,
  pinned: PinIcon,
};

export function KanbanHeader({ canSummarize, onSummarize }: { canSummarize: boolean; onSummarize: () => void }) {
  return (
    <div className="flex flex-wrap items-start justify-between gap-3">
      <div>
        <PageHeader title="Kanban" />
        <p className="text-sm text-muted-foreground">Lightweight kanban for internal QA task notes and progress.</p>
      </div>
      <Tooltip>
        <TooltipTrigger
          render={
            <Button variant="outline" disabled={!canSummarize} onClick={onSummarize}>
              <SparklesIcon />
              Summarize
              <AiBadge />
            </Button>
          }
        />
        <TooltipContent>Uses AI to summarize the board. Consumes your AI provider&apos;s tokens.</TooltipContent>
      </Tooltip>
    </div>
  );
}

export function KanbanToolbar({
  counts,
  filter,
  onFilter,
  search,
  onSearch,
}: {
  counts: Record<KanbanFilter, number>;
  filter: KanbanFilter;
  onFilter: (filter: KanbanFilter) => void;
  search: string;
  onSearch: (text: string) => void;
}) {
  return (
    <>
      <div className="grid grid-cols-5 gap-2" role="group" aria-label="Filters">
        {[{ filter: "all" as const, label: "Total Tasks" }, ...KANBAN_TILES].map((tile) => {
          const Icon = TILE_ICONS[tile.filter];
          const active = filter === tile.filter;
          return (
            <button
              key={tile.filter}
              type="button"
              aria-pressed={active}
              data-tile={tile.filter}
              onClick={() => onFilter(active ? "all" : tile.filter)}
              className={cn(
                "flex min-w-0 flex-col items-start gap-0.5 rounded-lg border border-border bg-card px-3 py-2 text-left transition-colors hover:bg-accent",
                active && "border-primary bg-primary/10",
              )}
            >
              <span className="flex w-full items-start gap-1 text-xs leading-tight text-muted-foreground">
                <Icon aria-hidden className="size-3.5 shrink-0" />
                <span className="min-w-0">{tile.label}</span>
              </span>
              <span className="text-xl font-semibold tabular-nums">{counts[tile.filter]}</span>
            </button>
          );
        })}
      </div>

      <SearchInput value={search} onChange={onSearch} placeholder="Search tasks..." aria-label="Search tasks" containerClassName="max-w-sm" />
    </>
  );
}
