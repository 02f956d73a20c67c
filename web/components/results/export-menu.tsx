"use client";

import {
  BugIcon,
  ChevronDownIcon,
  ClipboardListIcon,
  DownloadIcon,
  FileBracesIcon,
  FileSpreadsheetIcon,
  FileTextIcon,
  ListChecksIcon,
  TableIcon,
  type LucideIcon,
} from "lucide-react";
import { Button } from "@/components/ui/button";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from "@/components/ui/menu";
import { EXPORT_FORMATS, EXPORT_FORMAT_DESCRIPTIONS, EXPORT_FORMAT_LABELS, exportTestSuites, type ExportFormat } from "@/lib/exports";
import type { TestSuite } from "@/lib/generation/types";

const FORMAT_ICONS: Readonly<Record<ExportFormat, { icon: LucideIcon; tint: string }>> = {
  excel: { icon: FileSpreadsheetIcon, tint: "text-emerald-600 dark:text-emerald-400" },
  azureDevOpsCsv: { icon: ClipboardListIcon, tint: "text-blue-600 dark:text-blue-400" },
  xrayCsv: { icon: BugIcon, tint: "text-violet-600 dark:text-violet-400" },
  testRailCsv: { icon: ListChecksIcon, tint: "text-amber-600 dark:text-amber-400" },
  markdown: { icon: FileTextIcon, tint: "text-slate-600 dark:text-slate-400" },
  csv: { icon: TableIcon, tint: "text-cyan-600 dark:text-cyan-400" },
  json: { icon: FileBracesIcon, tint: "text-indigo-600 dark:text-indigo-400" },
};

// A failed export has already told the user; the menu adds nothing of its own.
const exportSuite = (suite: TestSuite, format: ExportFormat) => void exportTestSuites([suite], format).catch(() => {});

export function ExportMenu({ suite }: { suite: TestSuite | undefined }) {
  if (!suite) {
    return (
      <Button disabled aria-haspopup="menu">
        <DownloadIcon />
        Export
        <ChevronDownIcon />
      </Button>
    );
  }
  return (
    <DropdownMenu>
      <DropdownMenuTrigger render={<Button />}>
        <DownloadIcon />
        Export
        <ChevronDownIcon />
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end" className="w-80">
        {EXPORT_FORMATS.map((format) => {
          const { icon: Icon, tint } = FORMAT_ICONS[format];
          return (
            <DropdownMenuItem key={format} onClick={() => exportSuite(suite, format)} className="items-start">
              <Icon aria-hidden className={`mt-0.5 ${tint}`} />
              <span className="grid gap-0.5">
                <span className="font-medium">{EXPORT_FORMAT_LABELS[format]}</span>
                <span className="text-xs text-muted-foreground">{EXPORT_FORMAT_DESCRIPTIONS[format]}</span>
              </span>
            </DropdownMenuItem>
          );
        })}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
