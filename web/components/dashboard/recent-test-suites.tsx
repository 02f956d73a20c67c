"use client";

import { FileTextIcon, Loader2Icon, MoreHorizontalIcon, SparklesIcon } from "lucide-react";
import Link from "next/link";
import { useRouter } from "next/navigation";
import { useState } from "react";
import { ConfirmDialog } from "@/components/common/confirm-dialog";
import { EmptyState } from "@/components/common/empty-state";
import { LoadFailure } from "@/components/common/load-failure";
import { RenameSuiteDialog } from "@/components/suites/suite-dialogs";
import { Button, buttonVariants } from "@/components/ui/button";
import {
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
  SharedDropdownMenu,
  useDropdownMenuHandle,
  type DropdownMenuHandle,
} from "@/components/ui/menu";
import { UNTITLED_FEATURE } from "@/lib/dashboard/execution-progress";
import { RECENT_SUITES_SHOWN, recentSuites, recycleSuiteDescription } from "@/lib/dashboard/recent-suites";
import { formatDate, joinMeta } from "@/lib/format";
import type { TestSuiteSummary } from "@/lib/storage/types";
import { useElapsedSeconds, useGenerateSession } from "@/lib/stores/generate-session-store";
import { useTestSuiteSummaries } from "@/lib/stores/use-test-suites";
import { duplicateSuiteAsNew, recycleSuite, renameSuite } from "@/lib/suites/suite-actions";
import { DashboardCard, ViewAllLink } from "./dashboard-card";

const resultsHref = (suite: TestSuiteSummary) => `/results?id=${encodeURIComponent(suite.id)}`;
// Tight side padding: in a small window the card is under 500 px wide and
// the feature name needs the room.
const cell = "px-2 py-2.5 first:pl-5 last:pr-4";

function PlaceholderRows() {
  return (
    <ul aria-busy="true" aria-label="Loading test suites" className="flex flex-col divide-y divide-border">
      {Array.from({ length: RECENT_SUITES_SHOWN }, (_, index) => (
        <li key={index} data-slot="suite-placeholder" className="flex items-center gap-3 px-5 py-3">
          <span className="size-4 shrink-0 animate-pulse rounded bg-muted" />
          <span className="h-4 flex-1 animate-pulse rounded bg-muted" />
          <span className="h-4 w-16 animate-pulse rounded bg-muted" />
        </li>
      ))}
    </ul>
  );
}

function GeneratingRow() {
  const { form, startedAt } = useGenerateSession();
  const seconds = useElapsedSeconds(startedAt);
  return (
    <tr data-slot="generating-suite-row" className="border-l-2 border-l-tint-orange bg-tint-orange/10">
      <td colSpan={4} className={cell}>
        <span className="flex items-center gap-2.5">
          <Loader2Icon aria-hidden="true" className="size-4 shrink-0 animate-spin text-tint-orange" />
          <span className="flex min-w-0 flex-col">
            <span className="truncate font-medium">{form.featureName.trim() || UNTITLED_FEATURE}</span>
            <span className="truncate text-xs text-muted-foreground">{joinMeta([form.module.trim(), "Generating..."])}</span>
          </span>
        </span>
      </td>
      <td className={`${cell} text-right text-xs text-muted-foreground tabular-nums`}>{`${seconds}s`}</td>
    </tr>
  );
}

function SuiteRow({ suite, menu }: { suite: TestSuiteSummary; menu: DropdownMenuHandle<TestSuiteSummary> }) {
  return (
    <tr data-suite-id={suite.id} className="group hover:bg-muted/40">
      <td className={`${cell} w-full max-w-0 min-w-28`}>
        <span className="flex items-center gap-2">
          <FileTextIcon aria-hidden="true" className="size-4 shrink-0 text-muted-foreground" />
          <span className="truncate font-medium">{suite.featureName}</span>
        </span>
      </td>
      <td className={`${cell} max-w-24 truncate text-muted-foreground`}>{suite.module?.trim() ? suite.module : "—"}</td>
      <td className={`${cell} text-right tabular-nums`}>{suite.testCases.length}</td>
      <td className={`${cell} whitespace-nowrap text-muted-foreground`}>{formatDate(suite.createdAt)}</td>
      <td className={cell}>
        <span className="flex items-center justify-end gap-1">
          <Link href={resultsHref(suite)} className={buttonVariants({ variant: "outline", size: "sm" })}>
            Open
          </Link>
          <span className="opacity-0 transition-opacity group-focus-within:opacity-100 group-hover:opacity-100 has-[[data-popup-open]]:opacity-100">
            <DropdownMenuTrigger
              handle={menu}
              payload={suite}
              aria-label={`More actions for ${suite.featureName}`}
              render={<Button variant="ghost" size="icon-sm" />}
            >
              <MoreHorizontalIcon />
            </DropdownMenuTrigger>
          </span>
        </span>
      </td>
    </tr>
  );
}

function SuiteMenu({ suite, onRename, onRecycle }: { suite: TestSuiteSummary; onRename: () => void; onRecycle: () => void }) {
  const router = useRouter();
  return (
    <DropdownMenuContent align="end">
      <DropdownMenuItem onClick={() => router.push(resultsHref(suite))}>Open</DropdownMenuItem>
      <DropdownMenuItem onClick={onRename}>Rename</DropdownMenuItem>
      <DropdownMenuItem onClick={() => void duplicateSuiteAsNew(suite)}>Duplicate</DropdownMenuItem>
      <DropdownMenuSeparator />
      <DropdownMenuItem variant="destructive" onClick={onRecycle}>
        Move to Recycle Bin
      </DropdownMenuItem>
    </DropdownMenuContent>
  );
}

export function RecentTestSuites() {
  const { summaries, loaded, status, error, retry } = useTestSuiteSummaries();
  const { isGenerating } = useGenerateSession();
  const [renaming, setRenaming] = useState<TestSuiteSummary | null>(null);
  const [recycling, setRecycling] = useState<TestSuiteSummary | null>(null);
  const menu = useDropdownMenuHandle<TestSuiteSummary>();
  const shown = recentSuites(summaries);

  let body;
  if (status === "failed") body = <LoadFailure what="your test suites" error={error} onRetry={retry} />;
  else if (!loaded) body = <PlaceholderRows />;
  else if (shown.length === 0 && !isGenerating) {
    body = (
      <EmptyState
        icon={<FileTextIcon />}
        tone="primary"
        title="No test suites yet"
        description="Generate your first suite from a user story and acceptance criteria."
        action={
          <Link href="/generate" className={buttonVariants({ size: "sm" })}>
            <SparklesIcon />
            Generate Test Cases
          </Link>
        }
      />
    );
  } else {
    body = (
      <div className="@container overflow-x-auto">
        <table aria-label="Recent test suites" className="w-full text-sm">
          <thead className="text-left text-xs text-muted-foreground">
            <tr className="border-b border-border">
              <th className={`${cell} font-medium`}>Feature</th>
              <th className={`${cell} font-medium`}>Module</th>
              <th className={`${cell} text-right font-medium @xl:whitespace-nowrap`}>Test Cases</th>
              <th className={`${cell} font-medium`}>Created</th>
              <th className={cell}>
                <span className="sr-only">Actions</span>
              </th>
            </tr>
          </thead>
          <tbody className="divide-y divide-border">
            {isGenerating && <GeneratingRow />}
            {shown.map((suite) => (
              <SuiteRow key={suite.id} suite={suite} menu={menu} />
            ))}
          </tbody>
        </table>
        <SharedDropdownMenu handle={menu}>
          {(suite) => <SuiteMenu suite={suite} onRename={() => setRenaming(suite)} onRecycle={() => setRecycling(suite)} />}
        </SharedDropdownMenu>
      </div>
    );
  }

  return (
    <DashboardCard title="Recent Test Suites" actions={summaries.length > 0 ? <ViewAllLink href="/suites" /> : null} className="@3xl:col-span-2">
      {body}
      <RenameSuiteDialog suite={renaming} fieldLabel="Feature name" onClose={() => setRenaming(null)} onRename={renameSuite} />
      <ConfirmDialog
        open={recycling !== null}
        onOpenChange={(open) => !open && setRecycling(null)}
        title="Move this test suite to the Recycle Bin?"
        description={recycling ? recycleSuiteDescription(recycling) : ""}
        confirmLabel="Move to Recycle Bin"
        onConfirm={() => {
          if (recycling) recycleSuite(recycling);
          setRecycling(null);
        }}
      />
    </DashboardCard>
  );
}
