import { cva, type VariantProps } from "class-variance-authority";
import type { ComponentProps } from "react";
import { cn } from "@/lib/utils";

export const badgeVariants = cva("inline-flex max-w-full items-center gap-1 rounded-md border px-1.5 py-0.5 text-xs font-medium whitespace-nowrap", {
  variants: {
    tone: {
      muted: "border-border bg-muted text-muted-foreground",
      secondary: "border-transparent bg-secondary text-secondary-foreground",
      outline: "border-border text-foreground",
      primary: "border-primary/25 bg-primary/10 text-primary",
      success: "border-success/30 bg-success/10 text-success",
      warning: "border-warning/30 bg-warning/10 text-warning",
      destructive: "border-destructive/30 bg-destructive/10 text-destructive",
      info: "border-info/30 bg-info/10 text-info",
      pass: "border-result-pass/25 bg-result-pass/10 text-result-pass",
      fail: "border-result-fail/25 bg-result-fail/10 text-result-fail",
      // The colours come from the caller (a fixed class table).
      none: "",
    },
    shape: {
      box: "",
      pill: "rounded-full px-2",
    },
  },
  defaultVariants: { tone: "muted", shape: "box" },
});

export type BadgeTone = NonNullable<VariantProps<typeof badgeVariants>["tone"]>;

export function Badge({ tone, shape, className, ...props }: ComponentProps<"span"> & VariantProps<typeof badgeVariants>) {
  return <span data-slot="badge" className={cn(badgeVariants({ tone, shape }), className)} {...props} />;
}
