"use client";

import { CopyIcon, MinusIcon, SquareIcon, XIcon } from "lucide-react";
import { useEffect, useState } from "react";
import { isDesktopHost } from "@/lib/host/bridge";
import { close, isMaximized, minimize, onResized, toggleMaximize } from "@/lib/host/window";
import { useMounted } from "@/lib/use-mounted";
import { cn } from "@/lib/utils";

const buttonClass =
  "flex h-9 w-11 items-center justify-center text-muted-foreground transition-colors hover:bg-accent hover:text-foreground [&_svg]:size-4";

// Window requests report nothing back: a failed one leaves the screen as it was.
const ignore = () => {};

export function WindowControls({ className }: { className?: string }) {
  const mounted = useMounted();
  if (!mounted || !isDesktopHost()) return null;
  return <DesktopWindowControls className={className} />;
}

function DesktopWindowControls({ className }: { className?: string }) {
  const [maximized, setMaximized] = useState(false);

  useEffect(() => {
    let live = true;
    let unlisten: (() => Promise<void>) | undefined;
    const refresh = () => {
      isMaximized().then((value) => {
        if (live) setMaximized(value);
      }, ignore);
    };
    refresh();
    onResized(refresh).then((stop) => {
      if (live) unlisten = stop;
      else stop().catch(ignore);
    }, ignore);
    return () => {
      live = false;
      unlisten?.().catch(ignore);
    };
  }, []);

  return (
    <div data-slot="window-controls" className={cn("flex items-center self-start", className)}>
      <button type="button" aria-label="Minimize" className={buttonClass} onClick={() => minimize().catch(ignore)}>
        <MinusIcon />
      </button>
      <button
        type="button"
        aria-label={maximized ? "Restore" : "Maximize"}
        className={buttonClass}
        onClick={() => toggleMaximize().catch(ignore)}
      >
        {maximized ? <CopyIcon className="scale-x-[-1]" /> : <SquareIcon />}
      </button>
      <button
        type="button"
        aria-label="Close"
        className={cn(buttonClass, "hover:bg-destructive hover:text-destructive-foreground")}
        onClick={() => close().catch(ignore)}
      >
        <XIcon />
      </button>
    </div>
  );
}
