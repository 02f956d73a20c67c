"use client";

import { DownloadIcon } from "lucide-react";
import { useState } from "react";
import { CopyButton } from "@/components/common/copy-button";
import { Button } from "@/components/ui/button";
import { Input } from "@/components/ui/input";
import { generateUuids, MAX_UUIDS, uuidCount } from "@/lib/tools/uuid";
import { Field } from "@/components/ui/field";
import { ClearButton, GenerateButton, saveTextFile, ToolIntro } from "./tool-controls";

export function UuidGenerator() {
  const [count, setCount] = useState("5");
  const [uuids, setUuids] = useState<string[]>([]);
  const all = uuids.join("\n");

  return (
    <div className="flex flex-col gap-4">
      <ToolIntro>Generates random v4 UUIDs using the browser&apos;s crypto API.</ToolIntro>
      <div className="flex flex-wrap items-end gap-2">
        <Field label="Count" className="gap-1.5 w-28">
          {({ id }) => <Input id={id} type="number" min={1} max={MAX_UUIDS} value={count} onChange={(event) => setCount(event.target.value)} />}
        </Field>
        <div className="flex flex-wrap items-center gap-2 pb-0.5">
          <GenerateButton onGenerate={() => setUuids(generateUuids(uuidCount(count)))} />
          <CopyButton text={all} label="Copy all" />
          <Button size="sm" variant="outline" disabled={uuids.length === 0} onClick={() => void saveTextFile(all, "uuids.txt", "text/plain")}>
            <DownloadIcon />
            Download
          </Button>
          <ClearButton disabled={uuids.length === 0} onClear={() => setUuids([])} />
        </div>
      </div>
      {uuids.length > 0 && (
        <ul data-slot="uuid-list" className="flex flex-col divide-y divide-border rounded-md border border-border">
          {uuids.map((uuid, index) => (
            <li key={index} className="flex items-center gap-2 px-3 py-1.5">
              <code className="min-w-0 flex-1 truncate font-mono text-sm">{uuid}</code>
              <CopyButton text={uuid} label="" />
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
