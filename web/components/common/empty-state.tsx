import { cva } from "class-variance-authority";
import type { ReactNode } from "react";
import { cn } from "@/lib/utils";

const badgeVariants = cva("flex size-12 items-center justify-center rounded-full [&_svg]:size-6", {
  variants: {
    tone: {
      muted: "bg-muted text-muted-foreground",
      success: "bg-success/15 text-success",
      primary: "bg-primary/15 text-primary",
    },
  },
  defaultVariants: { tone: "muted" },
});

type EmptyStateProps = {
  icon: ReactNode;
  title: ReactNode;
  description?: ReactNode;
  action?: ReactNode;
  tone?: "muted" | "success" | "primary";
  className?: string;
};

export function EmptyState({ icon, title, description, action, tone = "muted", className }: EmptyStateProps) {
  return (
    <div data-slot="empty-state" className={cn("flex flex-col items-center justify-center gap-3 px-6 py-12 text-center", className)}>
      <div className={badgeVariants({ tone })}>{icon}</div>
      <p className="text-sm font-medium">{title}</p>
      {description && <p className="max-w-[30ch] text-sm text-muted-foreground">{description}</p>}
      {action && <div className="mt-1">{action}</div>}
    </div>
  );
}
