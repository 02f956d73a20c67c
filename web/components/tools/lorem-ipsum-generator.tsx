"use client";

import { DownloadIcon } from "lucide-react";
import { useState } from "react";
import { CopyButton } from "@/components/common/copy-button";
import { Button } from "@/components/ui/button";
import { Input } from "@/components/ui/input";
import { generateLorem, LOREM_UNITS, loremAmount, unitMax, type LoremUnit } from "@/lib/tools/lorem-ipsum";
import { Field } from "@/components/ui/field";
import { NativeSelect } from "@/components/ui/native-select";
import { ClearButton, GenerateButton, saveTextFile, ToolIntro } from "./tool-controls";

export function LoremIpsumGenerator() {
  const [amount, setAmount] = useState("5");
  const [unit, setUnit] = useState<LoremUnit>("paragraphs");
  const [startWithLorem, setStartWithLorem] = useState(true);
  const [text, setText] = useState("");

  return (
    <div className="flex flex-col gap-4">
      <ToolIntro>Generate placeholder Lorem Ipsum text by words, sentences, paragraphs, or characters.</ToolIntro>
      <div className="flex flex-wrap items-end gap-3">
        <Field label="Amount" className="gap-1.5 w-28">
          {({ id }) => <Input id={id} type="number" min={1} max={unitMax(unit)} value={amount} onChange={(event) => setAmount(event.target.value)} />}
        </Field>
        <Field label="Unit" className="gap-1.5 w-36">
          {({ id }) => (
            <NativeSelect id={id} value={unit} onChange={(event) => setUnit(event.target.value as LoremUnit)}>
              {LOREM_UNITS.map((item) => (
                <option key={item.id} value={item.id}>
                  {item.label}
                </option>
              ))}
            </NativeSelect>
          )}
        </Field>
        <label className="flex h-9 items-center gap-2 text-sm">
          <input type="checkbox" className="size-4 accent-primary" checked={startWithLorem} onChange={(event) => setStartWithLorem(event.target.checked)} />
          Start with &quot;Lorem ipsum&quot;
        </label>
      </div>
      <div className="flex flex-wrap items-center gap-2">
        <GenerateButton onGenerate={() => setText(generateLorem(loremAmount(amount, unit), unit, startWithLorem))} />
        <CopyButton text={text} />
        <Button size="sm" variant="outline" disabled={text === ""} onClick={() => void saveTextFile(text, "lorem-ipsum.txt", "text/plain")}>
          <DownloadIcon />
          Download
        </Button>
        <ClearButton disabled={text === ""} onClear={() => setText("")} />
      </div>
      {text !== "" && (
        <div data-slot="lorem-output" className="max-h-[28rem] overflow-auto rounded-md border border-border bg-muted/40 p-3 text-sm whitespace-pre-wrap">
          {text}
        </div>
      )}
    </div>
  );
}
