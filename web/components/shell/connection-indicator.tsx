"use client";

import { CheckIcon, ChevronDownIcon, CircleCheckIcon, CircleXIcon, RefreshCwIcon, SettingsIcon } from "lucide-react";
import Link from "next/link";
import { useCallback, useEffect, useRef, useState } from "react";
import { ProviderIcon } from "@/components/settings/provider-icon";
import { Button } from "@/components/ui/button";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuGroup,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "@/components/ui/menu";
import { formatSecondsAgo } from "@/lib/format";
import {
  checkActiveProvider,
  CONNECTION_LABELS,
  isProviderConfigured,
  onConnectionCheckRequest,
  type ConnectionState,
} from "@/lib/settings/connection-check";
import { AI_PROVIDER_IDS, PROVIDER_SHORT_LABELS, type AppSettings } from "@/lib/settings/settings";
import { useSettings } from "@/lib/settings/use-settings";
import { cn } from "@/lib/utils";

export const CHECK_DELAY_MS = 800;

const DOT_CLASSES: Record<ConnectionState, string> = {
  connected: "bg-success",
  disconnected: "bg-destructive",
  checking: "bg-warning",
  unconfigured: "bg-muted-foreground/50",
};

function StatusDot({ state }: { state: ConnectionState }) {
  return (
    <span className="relative flex size-2.5 shrink-0" data-state={state} aria-hidden="true">
      {state === "connected" && (
        <span className="absolute inline-flex size-full animate-ping-few rounded-full bg-success opacity-60 motion-reduce:animate-none" />
      )}
      <span className={cn("relative inline-flex size-2.5 rounded-full", DOT_CLASSES[state])} />
    </span>
  );
}

function StatusIcon({ state }: { state: ConnectionState }) {
  const base = "size-9 rounded-full p-2";
  if (state === "connected") return <CircleCheckIcon className={cn(base, "bg-success/15 text-success")} />;
  if (state === "disconnected") return <CircleXIcon className={cn(base, "bg-destructive/15 text-destructive")} />;
  if (state === "checking") return <RefreshCwIcon className={cn(base, "animate-spin bg-warning/15 text-warning")} />;
  return <SettingsIcon className={cn(base, "bg-muted text-muted-foreground")} />;
}

function modelOf(settings: AppSettings, provider: AppSettings["activeProvider"]): string {
  return provider === "ollama" ? settings.ollama.model : settings[provider].model;
}

// Runs the active provider's check 800 ms after the record settles; a check
// that a newer record or a newer check has superseded never sets the state.
function useConnection(settings: AppSettings, loaded: boolean) {
  const [state, setState] = useState<ConnectionState>("checking");
  const [checkedAt, setCheckedAt] = useState<Date | null>(null);
  const latest = useRef(0);
  const current = useRef(settings);
  current.current = settings;

  const check = useCallback(async () => {
    const mine = ++latest.current;
    const record = current.current;
    const configured = isProviderConfigured(record, record.activeProvider);
    if (configured) setState("checking");
    const result = await checkActiveProvider(record);
    if (mine !== latest.current) return;
    setState(result);
    if (configured) setCheckedAt(new Date());
  }, []);

  useEffect(() => {
    if (!loaded) return;
    latest.current++;
    const timer = setTimeout(() => void check(), CHECK_DELAY_MS);
    return () => clearTimeout(timer);
  }, [settings, loaded, check]);

  // A failed model call, or the window coming back to the front, checks again
  // at once: a server that stopped meanwhile shows as not connected.
  useEffect(() => {
    if (!loaded) return;
    const again = () => void check();
    window.addEventListener("focus", again);
    const unsubscribe = onConnectionCheckRequest(again);
    return () => {
      window.removeEventListener("focus", again);
      unsubscribe();
    };
  }, [loaded, check]);

  return { state, checkedAt, check };
}

export function ConnectionIndicator({ compact = false, prominent = false }: { compact?: boolean; prominent?: boolean }) {
  const { settings, updateSettings, loaded } = useSettings();
  const { state, checkedAt, check } = useConnection(settings, loaded);
  const [open, setOpen] = useState(false);
  const [, setTick] = useState(0);
  const active = settings.activeProvider;
  const short = PROVIDER_SHORT_LABELS[active];
  const label = CONNECTION_LABELS[state];
  const model = modelOf(settings, active);

  // Keeps "Last checked" current while the menu is open.
  useEffect(() => {
    if (!open) return;
    const timer = setInterval(() => setTick((tick) => tick + 1), 1000);
    return () => clearInterval(timer);
  }, [open]);

  return (
    <DropdownMenu open={open} onOpenChange={setOpen}>
      <DropdownMenuTrigger
        aria-label="Switch AI provider"
        data-slot="connection-indicator"
        data-state={state}
        className={cn(
          "flex items-center gap-2 rounded-full border border-border bg-background text-muted-foreground transition-colors hover:bg-accent hover:text-foreground",
          compact ? "p-2" : prominent ? "h-9 px-3.5 text-sm" : "h-8 px-3 text-xs",
        )}
      >
        <StatusDot state={state} />
        {!compact && (
          <>
            {/* As wide as the widest state's text (the two widest sit invisibly
                in the same cell), so nothing is cut off and the bar does not
                shift when the state changes. */}
            <span
              data-slot="connection-label"
              data-widest={`${short} · ${CONNECTION_LABELS.unconfigured}`}
              data-wide={`${short} · ${CONNECTION_LABELS.disconnected}`}
              className={cn(
                "grid text-left whitespace-nowrap *:col-start-1 *:row-start-1",
                "before:invisible before:col-start-1 before:row-start-1 before:content-[attr(data-widest)]",
                "after:invisible after:col-start-1 after:row-start-1 after:content-[attr(data-wide)]",
                prominent ? "min-w-[150px]" : "min-w-[108px]",
              )}
            >
              <span>
                {short} · {label}
              </span>
            </span>
            <ChevronDownIcon className="size-3.5 shrink-0" aria-hidden="true" />
          </>
        )}
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end" className="w-[320px] p-2">
        <div className="flex items-start gap-3 p-2">
          <StatusIcon state={state} />
          <div className="flex min-w-0 flex-col gap-1">
            <span className="text-sm font-semibold" data-slot="connection-state">
              {label}
            </span>
            <span className="text-xs text-muted-foreground">Using {short}</span>
            {model !== "" && (
              <span className="flex w-fit max-w-full items-center gap-1.5 rounded-md bg-muted px-2 py-0.5 text-xs">
                <ProviderIcon provider={active} className="size-3.5" />
                <span className="truncate font-mono">{model}</span>
              </span>
            )}
            {checkedAt && <span className="text-xs text-muted-foreground">Last checked {formatSecondsAgo(checkedAt)}</span>}
          </div>
        </div>
        <div className="px-2 pb-2">
          <Button variant="outline" size="sm" className="w-full" disabled={state === "checking"} onClick={() => void check()}>
            <RefreshCwIcon className={cn(state === "checking" && "animate-spin")} />
            {state === "checking" ? "Checking..." : "Recheck Connection"}
          </Button>
        </div>
        <DropdownMenuSeparator />
        <DropdownMenuGroup>
          <DropdownMenuLabel>Providers</DropdownMenuLabel>
          {AI_PROVIDER_IDS.map((provider) => {
            const configured = isProviderConfigured(settings, provider);
            const providerModel = modelOf(settings, provider);
            return (
              <DropdownMenuItem
                key={provider}
                // Until the stored record is read, a switch would store the
                // defaults over it, and with them empty keys that delete the saved ones.
                disabled={!loaded}
                data-active={provider === active || undefined}
                className={cn(provider === active && "bg-accent/60")}
                onClick={() => {
                  if (loaded && provider !== active) updateSettings({ ...settings, activeProvider: provider });
                }}
              >
                <ProviderIcon provider={provider} />
                <span className="flex min-w-0 flex-1 flex-col">
                  <span>{PROVIDER_SHORT_LABELS[provider]}</span>
                  <span className="truncate text-xs text-muted-foreground">
                    {configured ? providerModel || "Configured" : "Not configured"}
                  </span>
                </span>
                {provider === active && <CheckIcon className="text-primary" aria-label="Active" />}
              </DropdownMenuItem>
            );
          })}
        </DropdownMenuGroup>
        <DropdownMenuSeparator />
        <DropdownMenuItem render={<Link href="/settings?tab=ai-models" />}>
          <SettingsIcon />
          Manage in Settings
        </DropdownMenuItem>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
