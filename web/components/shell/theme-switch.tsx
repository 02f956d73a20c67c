"use client";

import { MonitorIcon, MoonIcon, SunIcon } from "lucide-react";
import { useTheme } from "next-themes";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { useMounted } from "@/lib/use-mounted";
import { cn } from "@/lib/utils";

const THEMES = [
  { value: "light", label: "Light", icon: SunIcon },
  { value: "dark", label: "Dark", icon: MoonIcon },
  { value: "system", label: "System", icon: MonitorIcon },
] as const;

export function ThemeSwitch({ collapsed }: { collapsed: boolean }) {
  const { theme, setTheme } = useTheme();
  const mounted = useMounted();
  // The stored choice is unknown until the client runs; show "System" till then.
  const current = mounted ? (theme ?? "system") : "system";
  return (
    <div
      role="group"
      aria-label="Theme"
      className={cn("flex gap-1 rounded-lg bg-muted p-1", collapsed ? "flex-col items-center" : "items-center")}
    >
      {THEMES.map(({ value, label, icon: Icon }) => (
        <Tooltip key={value}>
          <TooltipTrigger
            render={
              <button
                type="button"
                aria-label={label}
                aria-pressed={current === value}
                disabled={!mounted}
                onClick={() => setTheme(value)}
                className={cn(
                  "flex h-7 flex-1 items-center justify-center rounded-md px-2 text-muted-foreground transition-colors hover:text-foreground disabled:cursor-default aria-pressed:bg-background aria-pressed:text-foreground aria-pressed:shadow-sm [&_svg]:size-4",
                  collapsed && "w-8 flex-none",
                )}
              />
            }
          >
            <Icon />
          </TooltipTrigger>
          <TooltipContent side={collapsed ? "right" : "top"}>{label}</TooltipContent>
        </Tooltip>
      ))}
    </div>
  );
}
