"use client";

import { CheckIcon, CopyIcon } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { Button } from "@/components/ui/button";
import { toast } from "@/lib/toast";

const COPIED_MS = 2_000;

export function CopyButton({ text, label = "Copy", disabled }: { text: string; label?: string; disabled?: boolean }) {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);

  async function copy() {
    try {
      await navigator.clipboard.writeText(text);
    } catch {
      toast.error("Couldn't copy to clipboard.");
      return;
    }
    setCopied(true);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), COPIED_MS);
  }

  const shown = copied ? "Copied" : label;
  return (
    <Button
      variant="outline"
      size={label === "" ? "icon-sm" : "sm"}
      disabled={disabled || text === ""}
      onClick={copy}
      aria-label={label === "" ? shown || "Copy" : undefined}
    >
      {copied ? <CheckIcon className="text-success" /> : <CopyIcon />}
      {label !== "" && shown}
    </Button>
  );
}
