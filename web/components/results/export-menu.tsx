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
  excel: { icon: FileSpreadsheetIcon, tint: "text-tint-emerald" },
  azureDevOpsCsv: { icon: ClipboardListIcon, tint: "text-tint-blue" },
  xrayCsv: { icon: BugIcon, tint: "text-tint-violet" },
  testRailCsv: { icon: ListChecksIcon, tint: "text-tint-amber" },
  markdown: { icon: FileTextIcon, tint: "text-tint-slate" },
  csv: { icon: TableIcon, tint: "text-tint-cyan" },
  json: { icon: FileBracesIcon, tint: "text-tint-indigo" },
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
