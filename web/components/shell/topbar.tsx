"use client";

import { ArrowLeftIcon, ArrowRightIcon, PanelLeftCloseIcon, PanelLeftOpenIcon } from "lucide-react";
import { useRouter } from "next/navigation";
import type { ReactElement } from "react";
import { LogoMark } from "@/components/common/logo-mark";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { APP_NAME } from "@/lib/app-info";
import { ConnectionIndicator } from "./connection-indicator";
import { WindowControls } from "./window-controls";

const iconButtonClass =
  "flex size-8 items-center justify-center rounded-md text-muted-foreground transition-colors hover:bg-accent hover:text-foreground [&_svg]:size-4";

function BarButton({ label, onClick, icon }: { label: string; onClick: () => void; icon: ReactElement }) {
  return (
    <Tooltip>
      <TooltipTrigger render={<button type="button" aria-label={label} onClick={onClick} className={iconButtonClass} />}>
        {icon}
      </TooltipTrigger>
      <TooltipContent side="bottom">{label}</TooltipContent>
    </Tooltip>
  );
}

export function Topbar({ collapsed, onToggleCollapsed }: { collapsed: boolean; onToggleCollapsed: () => void }) {
  const router = useRouter();
  // The header and both spacers are drag regions for the frameless window;
  // the host ignores presses that land on the controls inside.
  return (
    <header
      data-tevarion-drag-region
      className="flex h-14 shrink-0 items-center gap-1 border-b border-border bg-background pl-3 select-none"
    >
      <BarButton
        label={collapsed ? "Expand Sidebar" : "Collapse Sidebar"}
        onClick={onToggleCollapsed}
        icon={collapsed ? <PanelLeftOpenIcon /> : <PanelLeftCloseIcon />}
      />
      <BarButton label="Back" onClick={() => router.back()} icon={<ArrowLeftIcon />} />
      <BarButton label="Forward" onClick={() => router.forward()} icon={<ArrowRightIcon />} />
      <div data-tevarion-drag-region className="h-full flex-1" />
      <div className="flex items-center gap-2">
        <LogoMark className="size-6" />
        <span className="text-sm font-semibold tracking-tight">{APP_NAME}</span>
        <ConnectionIndicator />
      </div>
      <div data-tevarion-drag-region className="h-full flex-1" />
      <WindowControls />
    </header>
  );
}
