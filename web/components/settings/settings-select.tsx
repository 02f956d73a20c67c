"use client";

import type { ComponentProps } from "react";
import { NativeSelect } from "@/components/ui/native-select";
import { cn } from "@/lib/utils";

// A settings field's select takes the field's whole width.
export function SettingsSelect({ className, ...props }: ComponentProps<typeof NativeSelect>) {
  return <NativeSelect className={cn("w-full", className)} {...props} />;
}
