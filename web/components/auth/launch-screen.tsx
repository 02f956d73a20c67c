"use client";

import { ArrowRightIcon, BotIcon, LockIcon, LockOpenIcon, ZapIcon } from "lucide-react";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { LogoMark } from "@/components/common/logo-mark";
import { WindowControls } from "@/components/shell/window-controls";
import { APP_NAME, APP_VERSION } from "@/lib/app-info";
import { hasLaunchedBefore, markLaunched } from "@/lib/stores/session-store";
import { useAuth } from "@/lib/use-auth";

const GRID =
  "linear-gradient(to right, rgb(255 255 255 / 0.6) 1px, transparent 1px), linear-gradient(to bottom, rgb(255 255 255 / 0.6) 1px, transparent 1px)";

function Tile({ icon, title, text }: { icon: ReactNode; title: string; text: string }) {
  return (
    <div className="flex flex-col gap-1.5 rounded-xl border border-white/10 bg-white/[0.03] p-3">
      <span className="text-primary [&_svg]:size-4">{icon}</span>
      <p className="text-xs font-semibold text-white/90">{title}</p>
      <p className="text-[11px] leading-snug text-white/50">{text}</p>
    </div>
  );
}

// Drawn in the dark theme whatever the user chose.
export function LaunchScreen() {
  const { continueLocally } = useAuth();
  const [returning] = useState(hasLaunchedBefore);
  const button = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    button.current?.focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Enter" || event.repeat || event.isComposing) return;
      // Keeps a focused button from launching a second time through its click.
      event.preventDefault();
      launch();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  });

  function launch() {
    markLaunched();
    continueLocally();
  }

  return (
    <div data-slot="launch-screen" className="dark relative flex min-h-screen flex-col overflow-hidden bg-launch-background text-white">
      <div aria-hidden="true" className="pointer-events-none absolute inset-0 opacity-5" style={{ backgroundImage: GRID, backgroundSize: "42px 42px" }} />
      <div
        aria-hidden="true"
        className="pointer-events-none absolute inset-0"
        style={{ background: "radial-gradient(560px 360px at 50% 8%, rgba(59,130,246,0.16), transparent 70%)" }}
      />
      <div aria-hidden="true" className="pointer-events-none absolute inset-0" style={{ boxShadow: "inset 0 0 180px 60px rgba(0,0,0,0.55)" }} />

      <div data-tevarion-drag-region className="relative z-10 flex h-9 shrink-0 justify-end">
        <WindowControls className="text-white/70" />
      </div>

      {/* Sized to fit the default 800x600 window without scrolling. */}
      <main className="relative z-10 flex flex-1 items-center justify-center px-6 py-2">
        <div className="flex w-full max-w-[420px] flex-col items-center gap-3.5 text-center [animation:launch-in_700ms_ease-out_both]">
          <LogoMark className="size-16 text-white" />
          <div className="flex flex-col gap-1">
            <h1 className="text-3xl font-semibold tracking-tight">{APP_NAME}</h1>
            <p className="text-sm text-white/60">Your Local AI QA Engineering Workspace</p>
          </div>
          <p className="text-lg font-medium text-white/90">{returning ? "Welcome back" : `Welcome to ${APP_NAME}`}</p>
          <button
            ref={button}
            type="button"
            onClick={launch}
            className="inline-flex h-11 w-full items-center justify-center gap-2 rounded-lg bg-primary px-6 text-sm font-semibold text-primary-foreground shadow-lg shadow-primary/20 transition-colors hover:bg-primary/90 focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-white"
          >
            Launch Workspace
            <ArrowRightIcon className="size-4" />
          </button>

          <div className="flex w-full flex-col gap-2 text-left">
            <div className="flex items-start gap-3 rounded-xl border border-white/10 bg-white/[0.03] p-3">
              <span className="mt-1.5 size-2 shrink-0 animate-pulse-few rounded-full bg-success motion-reduce:animate-none" />
              <div>
                <p className="text-sm font-medium text-white/90">Local Workspace</p>
                <p className="text-xs text-white/50">Your workspace and data live on this computer.</p>
              </div>
            </div>
            <div className="flex items-start gap-3 rounded-xl border border-white/10 bg-white/[0.03] p-3">
              <LockIcon className="mt-0.5 size-4 shrink-0 text-primary" />
              <div>
                <p className="text-sm font-medium text-white/90">Privacy first</p>
                <p className="text-xs text-white/50">No accounts, no telemetry, no cloud sync of your data.</p>
              </div>
            </div>
          </div>

          <div className="grid w-full grid-cols-3 gap-2 text-left">
            <Tile icon={<ZapIcon />} title="Instant startup" text="Launches in milliseconds." />
            <Tile icon={<BotIcon />} title="Local AI ready" text="Connect Ollama or your preferred model." />
            <Tile icon={<LockOpenIcon />} title="No sign-up" text="Start working immediately, no account needed." />
          </div>

          <p className="font-mono text-xs text-muted-foreground">{`v${APP_VERSION}`}</p>
        </div>
      </main>
    </div>
  );
}
