"use client";

import { ClipboardCopyIcon, MonitorIcon, RefreshCwIcon } from "lucide-react";
import { useEffect, useState } from "react";
import { LogoMark } from "@/components/common/logo-mark";
import { Button } from "@/components/ui/button";
import { APP_NAME, APP_VERSION } from "@/lib/app-info";
import { invoke, isDesktopHost } from "@/lib/host/bridge";
import { toast } from "@/lib/toast";
import { useMounted } from "@/lib/use-mounted";
import { SettingsCard } from "./settings-card";
import { systemInfoFrom, systemInfoText } from "./system-info";

const APP_IDENTIFIER = "com.tevarion.app";

function useShellVersion(): string | null {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    if (!isDesktopHost()) return;
    let live = true;
    invoke("plugin:app|shell_version")
      .then((text) => {
        if (live && typeof text === "string") setVersion(text);
      })
      .catch(() => {});
    return () => {
      live = false;
    };
  }, []);
  return version;
}

export function AboutTab() {
  const mounted = useMounted();
  const info = systemInfoFrom(mounted && typeof navigator !== "undefined" ? navigator.userAgent : undefined);
  const shellVersion = useShellVersion();
  const shellMajor = shellVersion?.split(".")[0];

  async function copySystemInfo() {
    try {
      await navigator.clipboard.writeText(systemInfoText(APP_NAME, APP_VERSION, info));
    } catch {
      toast.error("Couldn't copy to clipboard.");
      return;
    }
    toast.success("System info copied to clipboard.");
  }

  return (
    <SettingsCard title="About">
      <div className="flex flex-col gap-5 px-5 py-5">
        <div className="flex items-center gap-4">
          <LogoMark className="size-12" />
          <div className="flex flex-col">
            <span className="text-lg font-semibold">{APP_NAME}</span>
            <span className="text-sm text-muted-foreground">Version {APP_VERSION}</span>
            <span className="font-mono text-xs text-muted-foreground">{APP_IDENTIFIER}</span>
          </div>
        </div>
        <div className="grid gap-3 sm:grid-cols-2">
          <div data-slot="system-card" className="flex items-start gap-3 rounded-lg border border-border p-4">
            <MonitorIcon className="mt-0.5 size-5 text-muted-foreground" aria-hidden="true" />
            <div className="flex flex-col gap-0.5">
              <span className="text-sm font-medium">{info.os}</span>
              <span className="text-sm text-muted-foreground">{info.arch} Architecture</span>
              {shellMajor && <span className="text-sm text-muted-foreground">Tevarion desktop shell {shellMajor}</span>}
            </div>
          </div>
        </div>
        <div className="flex flex-wrap gap-2">
          <Button variant="outline" size="sm" onClick={() => toast.info("Coming soon. Update checks aren't available yet.")}>
            <RefreshCwIcon />
            Check for Updates
          </Button>
          <Button variant="outline" size="sm" onClick={copySystemInfo}>
            <ClipboardCopyIcon />
            Copy System Info
          </Button>
        </div>
      </div>
    </SettingsCard>
  );
}
