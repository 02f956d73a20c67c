"use client";

import { DownloadIcon } from "lucide-react";
import { Button } from "@/components/ui/button";

// The Excel export of selected cases arrives with the suite exports; until
// then the action is shown but cannot be used.
export const EXPORT_NOT_AVAILABLE = "Excel export is not available yet.";

export function ExportNotAvailable({ size = "sm" }: { size?: "sm" | "default" }) {
  return (
    <Button variant="outline" size={size} disabled title={EXPORT_NOT_AVAILABLE} aria-description={EXPORT_NOT_AVAILABLE}>
      <DownloadIcon /> Export
    </Button>
  );
}
