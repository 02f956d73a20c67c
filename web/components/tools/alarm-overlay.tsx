"use client";

import { AlarmClockIcon } from "lucide-react";
import { useEffect, useRef } from "react";
import { Button } from "@/components/ui/button";
import { useAlarms } from "@/lib/alarms/use-alarms";
import styles from "./alarm-overlay.module.css";

// Covers every page while an alarm sounds. Mounting it starts the checker.
export function AlarmOverlay() {
  const { ringing, dismiss, snooze } = useAlarms();
  const card = useRef<HTMLDivElement>(null);
  const ringingId = ringing?.id;

  // Keys typed into the page behind must not go on while the alarm covers it.
  useEffect(() => {
    if (ringingId !== undefined) card.current?.focus();
  }, [ringingId]);

  if (!ringing) return null;
  return (
    <div data-slot="alarm-overlay" className="fixed inset-0 z-[1000] flex items-center justify-center bg-background/80 p-4 backdrop-blur-sm">
      <div
        ref={card}
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="alarm-overlay-title"
        aria-describedby="alarm-overlay-label"
        tabIndex={-1}
        className="flex w-full max-w-sm flex-col items-center gap-4 rounded-2xl border-2 border-destructive bg-card p-6 text-center text-card-foreground shadow-2xl outline-none"
      >
        <span className="flex size-16 items-center justify-center rounded-full bg-destructive/15 text-destructive">
          <AlarmClockIcon className={`size-8 ${styles.shake}`} aria-hidden="true" />
        </span>
        <div className="flex min-w-0 flex-col gap-1">
          <h2 id="alarm-overlay-title" className="text-2xl font-bold">
            Alarm
          </h2>
          <p id="alarm-overlay-label" className="text-base break-words text-muted-foreground">
            {ringing.label}
          </p>
        </div>
        <div className="flex w-full flex-wrap justify-center gap-2">
          <Button variant="outline" size="lg" className="flex-1" onClick={() => snooze(5)}>
            Snooze 5 min
          </Button>
          <Button variant="destructive" size="lg" className="flex-1" onClick={dismiss}>
            Dismiss
          </Button>
        </div>
      </div>
    </div>
  );
}
