"use client";

import { LoadFailure } from "@/components/common/load-failure";
import { PageHeader } from "@/components/shell/page-header";
import type { ActivityEntry } from "@/lib/storage";
import { useAllActivity } from "@/lib/stores/use-activity-log";
import { formatRelativeTime } from "@/lib/format";
import { ActivityBadge } from "./activity-badge";

const PLACEHOLDER_ROWS = 6;

export const EMPTY_ACTIVITY_TEXT = "Nothing yet — actions like generating or exporting a suite will show up here.";

function PlaceholderRows() {
  return (
    <ul aria-busy="true" aria-label="Loading activity" className="divide-y divide-border">
      {Array.from({ length: PLACEHOLDER_ROWS }, (_, index) => (
        <li key={index} data-slot="activity-placeholder" className="flex items-center gap-3 px-5 py-3">
          <span className="size-9 shrink-0 animate-pulse rounded-full bg-muted" />
          <span className="flex flex-col gap-2">
            <span className="h-4 w-48 animate-pulse rounded bg-muted" />
            <span className="h-3 w-16 animate-pulse rounded bg-muted" />
          </span>
        </li>
      ))}
    </ul>
  );
}

function ActivityRow({ entry }: { entry: ActivityEntry }) {
  return (
    <li className="flex items-center gap-3 px-5 py-3">
      <ActivityBadge message={entry.message} />
      <div className="flex min-w-0 flex-1 flex-col gap-0.5">
        <p className="truncate text-sm">{entry.message}</p>
        <p className="text-xs text-muted-foreground">{formatRelativeTime(entry.timestamp)}</p>
      </div>
    </li>
  );
}

// The whole log, newest first. Times are worked out on each render, so
// they are current whenever the log changes or the user comes back.
export function ActivityPage() {
  const { entries, status, error, retry } = useAllActivity();
  return (
    <div className="mx-auto flex w-full max-w-3xl flex-col gap-6">
      <div className="flex flex-col gap-1">
        <PageHeader title="Activity" />
        <p className="text-sm text-muted-foreground">Everything that&apos;s happened, most recent first.</p>
      </div>
      <section aria-labelledby="all-activity-title" className="rounded-xl border border-border bg-card text-card-foreground shadow-sm">
        <h2 id="all-activity-title" className="border-b border-border px-5 py-4 text-base font-semibold">
          All Activity
        </h2>
        {status === "failed" ? (
          <LoadFailure what="your activity" error={error} onRetry={retry} />
        ) : status === "loading" ? (
          <PlaceholderRows />
        ) : entries.length === 0 ? (
          <p className="px-5 py-10 text-center text-sm text-muted-foreground">{EMPTY_ACTIVITY_TEXT}</p>
        ) : (
          <ul aria-label="Activity entries" className="divide-y divide-border">
            {entries.map((entry) => (
              <ActivityRow key={entry.id} entry={entry} />
            ))}
          </ul>
        )}
      </section>
    </div>
  );
}
