"use client";

import { usePathname } from "next/navigation";
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { AlarmOverlay } from "@/components/tools/alarm-overlay";
import { installCloseFlush } from "@/lib/host/close-flush";
import { AutoBackupPoller } from "./auto-backup-poller";
import { GenerationBanner } from "./generation-banner";
import { VideoCompressionBanner } from "./video-compression-banner";
import { LegacyImportRunner } from "./legacy-import-runner";
import { Sidebar } from "./sidebar";
import { SIDEBAR_COLLAPSED_KEY } from "./navigation";
import { keyScrollTop } from "./scroll-keys";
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

  // The page scrolls in `main`, not the window: the top bar and sidebar then
  // stay put without being sticky, which the engine redraws on every
  // scrolled frame. Both boxes are positioned so that what a page positions
  // absolutely is clipped and scrolled with it instead of stretching the
  // window. A new page starts at its top (the router only scrolls the
  // window, or brings the page's first element to the box's edge).
  const scrollBox = useRef<HTMLElement>(null);
  const pathname = usePathname();
  useLayoutEffect(() => {
    scrollBox.current?.scrollTo?.(0, 0);
  }, [pathname]);
  const shell = useRef<HTMLDivElement>(null);
  // Editors' pending writes land before the window closes or the page goes.
  useEffect(() => installCloseFlush(), []);
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const box = scrollBox.current;
      const top = box ? keyScrollTop(event, box, shell.current) : null;
      if (!box || top === null) return;
      event.preventDefault();
      box.scrollTo?.(0, top);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  return (
    <div ref={shell} data-slot="app-shell" className="relative flex h-screen flex-col overflow-hidden">
      <AutoBackupPoller />
      <LegacyImportRunner />
      <AlarmOverlay />
      <Topbar collapsed={collapsed} onToggleCollapsed={toggle} />
      <div className="flex min-h-0 flex-1">
        <Sidebar collapsed={collapsed} />
        <main ref={scrollBox} data-scroll-box className="relative min-w-0 flex-1 scroll-pt-6 overflow-y-auto p-4 pt-6 md:scroll-pt-8 md:p-6 md:pt-8">
          {children}
        </main>
      </div>
      <div data-slot="job-banners" className="pointer-events-none fixed right-4 bottom-4 z-40 flex flex-col gap-2">
        <GenerationBanner />
        <VideoCompressionBanner />
      </div>
    </div>
  );
}
