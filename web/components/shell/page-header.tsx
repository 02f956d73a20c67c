import type { ReactNode } from "react";
import { cn } from "@/lib/utils";

// The dashboard and the workspace pages sit in a centred column.
export function PageColumn({ children, className }: { children: ReactNode; className?: string }) {
  return <div className={cn("mx-auto w-full max-w-[1600px]", className)}>{children}</div>;
}

export function PageHeader({ title }: { title: string }) {
  return <h1 className="text-2xl font-semibold tracking-tight">{title}</h1>;
}
