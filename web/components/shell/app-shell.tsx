"use client";

import { useCallback, useState, type ReactNode } from "react";
import { AlarmOverlay } from "@/components/tools/alarm-overlay";
import { AutoBackupPoller } from "./auto-backup-poller";
import { GenerationBanner } from "./generation-banner";
import { VideoCompressionBanner } from "./video-compression-banner";
import { LegacyImportRunner } from "./legacy-import-runner";
import { Sidebar } from "./sidebar";
import { SIDEBAR_COLLAPSED_KEY } from "./navigation";
import { Topbar } from "./topbar";

// The shell first renders on the client (the gate shows only a logo before
// mount), so the stored flag is read before the first paint of the sidebar
// and a collapsed sidebar never flashes open.
function readCollapsed(): boolean {
  try {
    return window.localStorage.getItem(SIDEBAR_COLLAPSED_KEY) === "true";
  } catch {
    return false;
  }
}

export function AppShell({ children }: { children: ReactNode }) {
  const [collapsed, setCollapsed] = useState(readCollapsed);
  const toggle = useCallback(() => {
    setCollapsed((was) => {
      const next = !was;
      try {
        window.localStorage.setItem(SIDEBAR_COLLAPSED_KEY, String(next));
      } catch {
        // Storage refused: the toggle still works for this page load.
      }
      return next;
    });
  }, []);

  return (
    <div data-slot="app-shell" className="flex min-h-screen flex-col">
      <AutoBackupPoller />
      <LegacyImportRunner />
      <AlarmOverlay />
      <Topbar collapsed={collapsed} onToggleCollapsed={toggle} />
      <div className="flex flex-1">
        <Sidebar collapsed={collapsed} />
        <main className="min-w-0 flex-1 p-4 pt-6 md:p-6 md:pt-8">{children}</main>
      </div>
      <div data-slot="job-banners" className="pointer-events-none fixed right-4 bottom-4 z-40 flex flex-col gap-2">
        <GenerationBanner />
        <VideoCompressionBanner />
      </div>
    </div>
  );
}
