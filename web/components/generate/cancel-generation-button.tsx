"use client";

import { XIcon } from "lucide-react";
import { Button } from "@/components/ui/button";
import { ConfirmDialog } from "@/components/common/confirm-dialog";

export function CancelGenerationButton({
  onConfirm,
  label,
  compact = false,
}: {
  onConfirm: () => void;
  label: string;
  compact?: boolean;
}) {
  const trigger = compact ? (
    <Button variant="ghost" size="icon-sm" aria-label="Cancel generation" className="size-6">
      <XIcon />
    </Button>
  ) : (
    <Button variant="outline" size="sm">
      <XIcon />
      Cancel
    </Button>
  );
  return (
    <ConfirmDialog
      trigger={trigger}
      title="Cancel generation?"
      description={`This will stop the in-progress ${label} generation. Any partial results will be discarded and can't be recovered.`}
      cancelLabel="Keep Generating"
      confirmLabel="Cancel Generation"
      onConfirm={onConfirm}
    />
  );
}
