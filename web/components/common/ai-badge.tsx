import type { ComponentProps, ReactNode } from "react";
import { Badge } from "@/components/ui/badge";
import { cn } from "@/lib/utils";

const SURFACES = {
  // On the page, a dialog or an outline button.
  page: "bg-primary/15 font-semibold text-primary",
  // On a filled primary button, in the button's own text colour.
  primary: "bg-primary-foreground/20 font-bold",
} as const;

// The small mark on actions that ask the language model.
export function AiBadge({
  surface = "page",
  icon,
  className,
  ...props
}: Omit<ComponentProps<"span">, "children"> & { surface?: keyof typeof SURFACES; icon?: ReactNode }) {
  return (
    <Badge tone="none" className={cn("rounded border-0 px-1 py-0 text-[10px]", SURFACES[surface], className)} {...props}>
      {icon}
      AI
    </Badge>
  );
}
