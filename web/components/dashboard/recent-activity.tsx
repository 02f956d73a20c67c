"use client";

import { ActivityIcon, Trash2Icon } from "lucide-react";
import Link from "next/link";
import { ActivityBadge } from "@/components/activity/activity-badge";
import { ConfirmDialog } from "@/components/common/confirm-dialog";
import { EmptyState } from "@/components/common/empty-state";
import { LoadFailure } from "@/components/common/load-failure";
import { Button } from "@/components/ui/button";
import { RECENT_ACTIVITY_SHOWN } from "@/lib/dashboard/recent-suites";
import { formatRelativeTime } from "@/lib/format";
import type { ActivityEntry } from "@/lib/storage";
import { useActivityLog, useAllActivity } from "@/lib/stores/use-activity-log";
import { toast } from "@/lib/toast";
import { DashboardCard, ViewAllLink } from "./dashboard-card";

function PlaceholderRows() {
  return (
    <ul aria-busy="true" aria-label="Loading activity" className="flex flex-col gap-4 px-5 py-4">
      {Array.from({ length: RECENT_ACTIVITY_SHOWN }, (_, index) => (
        <li key={index} data-slot="activity-placeholder" className="flex items-center gap-3">
          <span className="size-8 shrink-0 animate-pulse rounded-full bg-muted" />
          <span className="flex flex-1 flex-col gap-2">
            <span className="h-3.5 w-4/5 animate-pulse rounded bg-muted" />
            <span className="h-3 w-12 animate-pulse rounded bg-muted" />
          </span>
        </li>
      ))}
    </ul>
  );
}

function EntryText({ entry }: { entry: ActivityEntry }) {
  return (
    <span className="flex min-w-0 flex-col gap-0.5 pt-1">
      <span className="line-clamp-2 text-sm break-words">{entry.message}</span>
      <span className="text-xs text-muted-foreground">{formatRelativeTime(entry.timestamp)}</span>
    </span>
  );
}

function Timeline({ entries }: { entries: readonly ActivityEntry[] }) {
  return (
    <ol aria-label="Recent activity" className="flex flex-col px-5 py-4">
      {entries.map((entry, index) => (
        <li key={entry.id} className="relative flex gap-3 pb-4 last:pb-0">
          {/* The line from this icon down to the next one. */}
          {index < entries.length - 1 && <span aria-hidden="true" className="absolute top-9 bottom-0 left-4 w-px -translate-x-1/2 bg-border" />}
          <ActivityBadge message={entry.message} className="size-8" />
          {entry.suiteId ? (
            <Link href={`/results?id=${encodeURIComponent(entry.suiteId)}`} className="min-w-0 rounded-sm hover:underline">
              <EntryText entry={entry} />
            </Link>
          ) : (
            <EntryText entry={entry} />
          )}
        </li>
      ))}
    </ol>
  );
}

export function RecentActivity() {
  const { entries, loaded, status, error, retry } = useAllActivity();
  const { clear } = useActivityLog();

  async function clearLog() {
    if (await clear()) toast.success("Activity cleared.");
  }

  let body;
  if (status === "failed") body = <LoadFailure what="your activity" error={error} onRetry={retry} />;
  else if (!loaded) body = <PlaceholderRows />;
  else if (entries.length === 0) {
    body = (
      <EmptyState icon={<ActivityIcon />} title="Nothing yet" description="Actions like generating, exporting, or editing a suite will show up here." />
    );
  } else body = <Timeline entries={entries.slice(0, RECENT_ACTIVITY_SHOWN)} />;

  const actions =
    loaded && entries.length > 0 ? (
      <>
        <ViewAllLink href="/activity" />
        <ConfirmDialog
          trigger={
            <Button variant="ghost" size="icon-sm" aria-label="Clear">
              <Trash2Icon />
            </Button>
          }
          title="Clear recent activity?"
          description="This will remove all entries from your activity log. Your test suites won't be affected. This cannot be undone."
          confirmLabel="Clear"
          onConfirm={() => void clearLog()}
        />
      </>
    ) : null;

  return (
    <DashboardCard title="Recent Activity" actions={actions}>
      {body}
    </DashboardCard>
  );
}
