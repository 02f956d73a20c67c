"use client";

import Link from "next/link";
import { usePathname } from "next/navigation";
import { LogoMark } from "@/components/common/logo-mark";
import { Separator } from "@/components/ui/separator";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { APP_NAME } from "@/lib/app-info";
import { cn } from "@/lib/utils";
import { DOCS_NAV, SETTINGS_NAV, WORKSPACE_NAV, type NavItem } from "./navigation";
import { SignOutButton } from "./sign-out-button";
import { ThemeSwitch } from "./theme-switch";

function NavLink({ item, collapsed }: { item: NavItem; collapsed: boolean }) {
  const pathname = usePathname();
  const active = pathname === item.href;
  const Icon = item.icon;
  const link = (
    <Link
      href={item.href}
      aria-current={active ? "page" : undefined}
      aria-label={collapsed ? item.label : undefined}
      className={cn(
        "flex h-9 min-w-0 flex-1 items-center gap-3 rounded-md px-3 text-sm font-medium text-sidebar-foreground/80 transition-colors hover:bg-accent hover:text-foreground [&_svg]:size-4 [&_svg]:shrink-0",
        active && "bg-sidebar-accent text-sidebar-accent-foreground hover:bg-sidebar-accent hover:text-sidebar-accent-foreground",
        collapsed && "flex-none justify-center px-0 w-10",
      )}
    >
      <Icon aria-hidden="true" />
      {!collapsed && <span className="truncate">{item.label}</span>}
    </Link>
  );
  if (!collapsed) return link;
  return (
    <Tooltip>
      <TooltipTrigger render={link} />
      <TooltipContent side="right">{item.label}</TooltipContent>
    </Tooltip>
  );
}

function SectionHeading({ collapsed, children }: { collapsed: boolean; children: string }) {
  if (collapsed) return null;
  return <p className="px-3 pb-1 text-xs font-semibold tracking-wide text-muted-foreground uppercase">{children}</p>;
}

export function Sidebar({ collapsed }: { collapsed: boolean }) {
  return (
    <aside
      data-slot="sidebar"
      data-collapsed={collapsed}
      className={cn(
        "hidden shrink-0 flex-col overflow-x-hidden overflow-y-auto border-r border-border bg-sidebar text-sidebar-foreground transition-[width] duration-300 md:flex",
        collapsed ? "w-[72px]" : "w-64",
      )}
    >
      <div className={cn("flex h-14 shrink-0 items-center gap-2 px-4", collapsed && "justify-center px-0")}>
        <LogoMark className="size-7" />
        {!collapsed && <span className="text-base font-semibold tracking-tight">{APP_NAME}</span>}
      </div>
      <Separator />
      <nav aria-label="Workspace" className={cn("flex flex-col gap-1 p-3", collapsed && "items-center")}>
        <SectionHeading collapsed={collapsed}>Workspace</SectionHeading>
        {WORKSPACE_NAV.map((item) => (
          <NavLink key={item.href} item={item} collapsed={collapsed} />
        ))}
      </nav>
      <div className={cn("mt-auto flex flex-col gap-1 p-3", collapsed && "items-center")} role="group" aria-label="General">
        <SectionHeading collapsed={collapsed}>General</SectionHeading>
        <ThemeSwitch collapsed={collapsed} />
        <NavLink item={DOCS_NAV} collapsed={collapsed} />
        <div className={cn("flex items-center gap-1", collapsed && "flex-col")}>
          <NavLink item={SETTINGS_NAV} collapsed={collapsed} />
          <SignOutButton collapsed={collapsed} />
        </div>
      </div>
    </aside>
  );
}
