"use client";

import { CalendarClockIcon, CircleCheckIcon, SquareKanbanIcon, TriangleAlertIcon } from "lucide-react";
import Link from "next/link";
import { useTheme } from "next-themes";
import { lazy, Suspense, useMemo, useState } from "react";
import { EmptyState } from "@/components/common/empty-state";
import { buttonVariants } from "@/components/ui/button";
import { attentionCards, KANBAN_CHART_COLORS, kanbanSlices, type AttentionCard } from "@/lib/dashboard/kanban-overview";
import { DASHBOARD_LIST_LIMIT, hiddenCount } from "@/lib/dashboard/more-link";
import { countKanbanTasks } from "@/lib/dashboard/stats";
import { dueDateLabel } from "@/lib/kanban/cards";
import { cn } from "@/lib/utils";
import { CardLoading, CountBadge, DashboardCard, MoreLink, ViewAllLink } from "./dashboard-card";
import { useDashboardReadsSettled } from "./dashboard-reads";
import { DONUT_SIZE } from "./donut-size";
import { useKanbanCards } from "@/lib/kanban/use-kanban";

const KanbanDonut = lazy(() => import("./kanban-donut").then((module) => ({ default: module.KanbanDonut })));

function DonutPlaceholder() {
  return <div className="rounded-full border-[14px] border-muted" style={{ width: DONUT_SIZE, height: DONUT_SIZE }} />;
}

function DueMark({ item }: { item: AttentionCard }) {
  const { daysUntilDue, card } = item;
  if (daysUntilDue < 0) {
    return (
      <span className="flex shrink-0 flex-col items-end text-xs font-medium text-destructive">
        <span>Overdue</span>
        <span className="font-normal">{dueDateLabel(card.dueDate!)}</span>
      </span>
    );
  }
  if (daysUntilDue === 0) return <span className="shrink-0 text-xs font-medium text-warning">Due today</span>;
  return <span className="shrink-0 text-xs text-muted-foreground">{dueDateLabel(card.dueDate!)}</span>;
}

function AttentionList({ items }: { items: readonly AttentionCard[] }) {
  const hidden = hiddenCount(items.length);
  return (
    <div className="flex flex-col">
      <div className="flex items-center gap-2 px-5 pt-1 pb-1">
        <h3 className="text-sm font-semibold">Needs Attention</h3>
        {items.length > 0 && <CountBadge count={items.length} className="bg-destructive/10 text-destructive" />}
      </div>
      {items.length === 0 ? (
        <p className="flex items-center gap-2 px-5 py-3 text-sm text-muted-foreground">
          <CircleCheckIcon aria-hidden="true" className="size-4 text-success" />
          Nothing overdue or due soon.
        </p>
      ) : (
        <>
          <ul aria-label="Needs Attention" className="flex flex-col px-2 pb-1">
            {items.slice(0, DASHBOARD_LIST_LIMIT).map((item) => {
              const overdue = item.daysUntilDue < 0;
              const Icon = overdue ? TriangleAlertIcon : CalendarClockIcon;
              return (
                <li key={item.card.id}>
                  <Link href={`/kanban?task=${encodeURIComponent(item.card.id)}`} className="flex items-center gap-3 rounded-md px-3 py-2 hover:bg-accent/60">
                    <Icon aria-hidden="true" className={cn("size-4 shrink-0", overdue ? "text-destructive" : "text-warning")} />
                    <span className="flex min-w-0 flex-1 flex-col">
                      <span className="truncate text-sm font-medium">{item.card.title}</span>
                      <span className="truncate text-xs text-muted-foreground">{item.columnLabel}</span>
                    </span>
                    <DueMark item={item} />
                  </Link>
                </li>
              );
            })}
          </ul>
          {hidden > 0 && <MoreLink href="/kanban">{`View ${hidden} more in Kanban`}</MoreLink>}
        </>
      )}
    </div>
  );
}

export function DashboardKanbanOverview() {
  const cards = useKanbanCards();
  // Today is taken once with the cards, like the cards themselves.
  const [now] = useState(() => new Date());
  const figures = useMemo(() => (cards === null ? null : { slices: kanbanSlices(cards), attention: attentionCards(cards, now) }), [cards, now]);
  const { resolvedTheme } = useTheme();
  // The chart library is loaded only after the page's figures are in.
  const drawChart = useDashboardReadsSettled();
  const colors = KANBAN_CHART_COLORS[resolvedTheme === "dark" ? "dark" : "light"];
  // Every live card, as on the Kanban Tasks tile.
  const total = cards === null ? 0 : countKanbanTasks(cards);

  let body;
  if (!figures) body = <CardLoading />;
  else if (total === 0) {
    body = (
      <EmptyState
        icon={<SquareKanbanIcon />}
        title="No kanban tasks yet"
        description="Create a task to track QA work outside your test suites."
        action={
          <Link href="/kanban" className={buttonVariants({ size: "sm" })}>
            Create a Task
          </Link>
        }
      />
    );
  } else {
    body = (
      <div className="flex flex-col gap-3 py-4">
        <div className="flex flex-wrap items-center justify-center gap-x-8 gap-y-4 px-5">
          <div className="relative shrink-0" style={{ width: DONUT_SIZE, height: DONUT_SIZE }}>
            {drawChart ? (
              <Suspense fallback={<DonutPlaceholder />}>
                <KanbanDonut slices={figures.slices} colors={colors} />
              </Suspense>
            ) : (
              <DonutPlaceholder />
            )}
            <div data-slot="donut-centre" className="pointer-events-none absolute inset-0 flex flex-col items-center justify-center">
              <span className="text-2xl font-semibold tabular-nums">{total}</span>
              <span className="text-xs text-muted-foreground">Tasks</span>
            </div>
          </div>
          <ul aria-label="Tasks by column" className="flex flex-col gap-2">
            {figures.slices.map((slice) => (
              <li key={slice.id} className="flex items-center gap-2 text-sm">
                <span aria-hidden="true" className="size-2.5 rounded-full" style={{ backgroundColor: colors[slice.id] }} />
                <span className="text-muted-foreground">{slice.name}</span>
                <span className="ml-auto pl-4 font-medium tabular-nums">{slice.value}</span>
              </li>
            ))}
          </ul>
        </div>
        <AttentionList items={figures.attention} />
      </div>
    );
  }

  return (
    <DashboardCard title="Kanban Overview" actions={<ViewAllLink href="/kanban" />}>
      {body}
    </DashboardCard>
  );
}
