"use client";

import { ClockIcon } from "lucide-react";
import { useEffect, useState } from "react";
import { CopyButton } from "@/components/common/copy-button";
import { Button } from "@/components/ui/button";
import { Input } from "@/components/ui/input";
import { parseTimestamp, timestampTiles } from "@/lib/tools/timestamp";
import { Field } from "@/components/ui/field";
import { ClearButton, ToolError, ToolIntro } from "./tool-controls";

const CLOCK_MS = 1_000;

export function TimestampConverter() {
  const [text, setText] = useState("");
  // The clock's last reading: it stands still while the field holds text, and
  // is read again with each change, so "Relative" counts from the parse.
  const [clock, setClock] = useState(() => Date.now());
  const empty = text === "";
  const enter = (value: string) => {
    setText(value);
    setClock(Date.now());
  };

  useEffect(() => {
    if (!empty) return;
    setClock(Date.now());
    const timer = setInterval(() => setClock(Date.now()), CLOCK_MS);
    return () => clearInterval(timer);
  }, [empty]);

  const parsed = empty ? null : parseTimestamp(text);
  const now = new Date(clock);

  return (
    <div className="flex flex-col gap-4">
      <ToolIntro>Converts between Unix epoch (seconds or milliseconds) and human-readable dates. Also accepts ISO strings.</ToolIntro>
      <div className="flex flex-wrap items-end gap-2">
        <Field label="Timestamp or date" className="gap-1.5 min-w-48 flex-1">
          {({ id }) => (
            <Input
              id={id}
              className="font-mono"
              placeholder="1751848200 or 2026-07-07T09:15:00Z"
              value={text}
              aria-invalid={(!empty && parsed === null) || undefined}
              onChange={(event) => enter(event.target.value)}
            />
          )}
        </Field>
        <Button size="sm" variant="outline" className="h-9" onClick={() => enter(String(Date.now()))}>
          <ClockIcon />
          Now
        </Button>
        <ClearButton size="default" disabled={empty} onClear={() => setText("")} />
      </div>
      {empty && (
        <div data-slot="live-clock" className="flex flex-col gap-1 rounded-lg border border-border bg-muted/30 p-4">
          <p className="font-mono text-2xl font-semibold tabular-nums">{now.toLocaleTimeString()}</p>
          <p className="text-sm text-muted-foreground">
            {now.toLocaleDateString(undefined, { weekday: "long", month: "long", day: "numeric", year: "numeric" })}
          </p>
          <p className="font-mono text-xs text-muted-foreground tabular-nums">epoch {Math.floor(clock / 1000)}</p>
        </div>
      )}
      {!empty && parsed === null && <ToolError>Couldn&apos;t parse that as an epoch or date.</ToolError>}
      {parsed !== null && (
        <div className="grid gap-2 @lg:grid-cols-2">
          {timestampTiles(parsed, clock).map((tile) => (
            <div key={tile.label} className="flex min-w-0 items-center gap-2 rounded-md border border-border p-3">
              <div className="min-w-0 flex-1">
                <p className="text-xs text-muted-foreground">{tile.label}</p>
                <p className="truncate font-mono text-sm" title={tile.value}>
                  {tile.value}
                </p>
              </div>
              <CopyButton text={tile.value} label="" />
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
