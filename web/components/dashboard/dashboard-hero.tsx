"use client";

import { FlaskConicalIcon, SparklesIcon } from "lucide-react";
import Link from "next/link";
import { buttonVariants } from "@/components/ui/button";
import { lastLoginLine, welcomeHeading } from "@/lib/dashboard/hero";
import { useAuth } from "@/lib/use-auth";
import { cn } from "@/lib/utils";

export function DashboardHero() {
  const { user } = useAuth();
  const lastLogin = lastLoginLine(user);
  return (
    <section
      data-slot="dashboard-hero"
      className="relative overflow-hidden rounded-xl border border-border bg-gradient-to-br from-primary/10 via-card to-card px-6 py-6 shadow-sm sm:px-8"
    >
      <FlaskConicalIcon
        aria-hidden="true"
        strokeWidth={1}
        className="pointer-events-none absolute -right-6 -bottom-8 size-44 text-primary opacity-10"
      />
      <div className="relative flex flex-wrap items-end gap-x-6 gap-y-4">
        <div className="flex min-w-0 flex-[1_1_18rem] flex-col gap-1.5">
          <h1 className="text-2xl font-semibold tracking-tight">{welcomeHeading(user)}</h1>
          <p className="text-sm text-muted-foreground">Continue creating enterprise-quality AI test cases.</p>
          {lastLogin && <p className="text-xs text-muted-foreground">{lastLogin}</p>}
        </div>
        <Link href="/generate" className={cn(buttonVariants({ size: "lg" }), "h-11 px-6 text-base")}>
          <SparklesIcon />
          Generate Test Cases
        </Link>
      </div>
    </section>
  );
}
