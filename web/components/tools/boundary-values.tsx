"use client";

import { DownloadIcon } from "lucide-react";
import { useState, type ReactNode } from "react";
import { CopyButton } from "@/components/common/copy-button";
import { NativeSelect } from "@/components/ui/native-select";
import { Field } from "@/components/ui/field";
import { Badge } from "@/components/ui/badge";
import { Button } from "@/components/ui/button";
import { Input } from "@/components/ui/input";
import {
  boundaryCsv,
  boundaryJson,
  boundaryMarkdown,
  caseCountText,
  CHARACTER_SETS,
  generateNumericCases,
  generateStringCases,
  NUMERIC_PRESETS,
  shortForm,
  statusText,
  STRING_PRESETS,
  validateNumeric,
  validateString,
  valuesText,
  type BoundaryMode,
  type BoundaryResults,
  type BoundaryStrategy,
  type CharacterSetId,
} from "@/lib/tools/boundary-values";
import { cn } from "@/lib/utils";
import { ClearButton, GenerateButton, saveTextFile } from "./tool-controls";

const MODES: readonly { id: BoundaryMode; label: string }[] = [
  { id: "numeric", label: "Numeric Range" },
  { id: "string", label: "String Length" },
];

function Check({ label, checked, onChange }: { label: string; checked: boolean; onChange: (checked: boolean) => void }) {
  return (
    <label className="flex items-center gap-2 text-sm">
      <input type="checkbox" className="size-4 accent-primary" checked={checked} onChange={(event) => onChange(event.target.checked)} />
      {label}
    </label>
  );
}

function Preset({ label, detail, onPick }: { label: string; detail: string; onPick: () => void }) {
  return (
    <button
      type="button"
      onClick={onPick}
      className="flex min-w-0 flex-col items-start rounded-md border border-border px-2 py-1.5 text-left text-xs transition-colors hover:bg-accent"
    >
      <span className="font-medium">{label}</span>
      <span className="truncate text-muted-foreground">{detail}</span>
    </button>
  );
}

export function BoundaryValues() {
  const [mode, setMode] = useState<BoundaryMode>("numeric");
  const [min, setMin] = useState("0");
  const [max, setMax] = useState("100");
  const [strategy, setStrategy] = useState<BoundaryStrategy>("standard");
  const [minLength, setMinLength] = useState("1");
  const [maxLength, setMaxLength] = useState("255");
  const [charset, setCharset] = useState<CharacterSetId>("ascii");
  const [includeInvalid, setIncludeInvalid] = useState(true);
  const [includeTypical, setIncludeTypical] = useState(true);
  const [results, setResults] = useState<BoundaryResults | null>(null);

  const numeric = mode === "numeric";
  const validation = numeric ? validateNumeric(min, max) : validateString(minLength, maxLength);

  function generate() {
    if (validation !== null) return;
    const options = { includeInvalid, includeTypical };
    setResults(
      numeric
        ? { mode, cases: generateNumericCases(Number(min), Number(max), strategy, options) }
        : { mode, cases: generateStringCases(Number(minLength), Number(maxLength), charset, options) },
    );
  }

  return (
    <div className="flex flex-col gap-6 @xl:flex-row @xl:items-start">
      <div className="flex w-full shrink-0 flex-col gap-4 @xl:w-72">
        <div role="group" aria-label="Mode" className="grid grid-cols-2 rounded-lg bg-muted p-1">
          {MODES.map((item) => (
            <button
              key={item.id}
              type="button"
              aria-pressed={mode === item.id}
              onClick={() => setMode(item.id)}
              className={cn(
                "rounded-md px-2 py-1.5 text-sm font-medium text-muted-foreground transition-colors",
                mode === item.id && "bg-background text-foreground shadow-sm",
              )}
            >
              {item.label}
            </button>
          ))}
        </div>

        {numeric ? (
          <>
            <div className="grid grid-cols-2 gap-3">
              <Field className="gap-1.5" label="Minimum">{({ id }) => <Input id={id} inputMode="decimal" value={min} onChange={(event) => setMin(event.target.value)} />}</Field>
              <Field className="gap-1.5" label="Maximum">{({ id }) => <Input id={id} inputMode="decimal" value={max} onChange={(event) => setMax(event.target.value)} />}</Field>
            </div>
            <Field className="gap-1.5" label="Boundary strategy">
              {({ id }) => (
                <NativeSelect id={id} value={strategy} onChange={(event) => setStrategy(event.target.value as BoundaryStrategy)}>
                  <option value="standard">Standard</option>
                  <option value="extended">Extended</option>
                </NativeSelect>
              )}
            </Field>
            <Check label="Include invalid values" checked={includeInvalid} onChange={setIncludeInvalid} />
            <Check label="Include typical value" checked={includeTypical} onChange={setIncludeTypical} />
            <PresetList>
              {NUMERIC_PRESETS.map((preset) => (
                <Preset
                  key={preset.label}
                  label={preset.label}
                  detail={`${preset.min} to ${preset.max}`}
                  onPick={() => {
                    setMin(String(preset.min));
                    setMax(String(preset.max));
                  }}
                />
              ))}
            </PresetList>
          </>
        ) : (
          <>
            <div className="grid grid-cols-2 gap-3">
              <Field className="gap-1.5" label="Minimum length">
                {({ id }) => <Input id={id} inputMode="numeric" value={minLength} onChange={(event) => setMinLength(event.target.value)} />}
              </Field>
              <Field className="gap-1.5" label="Maximum length">
                {({ id }) => <Input id={id} inputMode="numeric" value={maxLength} onChange={(event) => setMaxLength(event.target.value)} />}
              </Field>
            </div>
            <Field className="gap-1.5" label="Character set">
              {({ id }) => (
                <NativeSelect id={id} value={charset} onChange={(event) => setCharset(event.target.value as CharacterSetId)}>
                  {CHARACTER_SETS.map((set) => (
                    <option key={set.id} value={set.id}>
                      {set.label}
                    </option>
                  ))}
                </NativeSelect>
              )}
            </Field>
            <Check label="Include invalid lengths" checked={includeInvalid} onChange={setIncludeInvalid} />
            <Check label="Include typical length" checked={includeTypical} onChange={setIncludeTypical} />
            <PresetList>
              {STRING_PRESETS.map((preset) => (
                <Preset
                  key={preset.label}
                  label={preset.label}
                  detail={`${preset.min} to ${preset.max}, ${CHARACTER_SETS.find((set) => set.id === preset.charset)?.label ?? ""}`}
                  onPick={() => {
                    setMinLength(String(preset.min));
                    setMaxLength(String(preset.max));
                    setCharset(preset.charset);
                  }}
                />
              ))}
            </PresetList>
          </>
        )}

        {validation !== null && (
          <p role="alert" className="text-sm text-destructive">
            ❌ {validation}
          </p>
        )}
        <div className="flex flex-wrap items-center gap-2">
          <GenerateButton onGenerate={generate} disabled={validation !== null} />
          <ClearButton disabled={results === null} onClear={() => setResults(null)} />
        </div>
      </div>

      <div className="min-w-0 flex-1">
        {results === null ? (
          <div className="rounded-lg border border-dashed border-border p-6 text-center">
            <p className="text-sm font-medium">Generate boundary-value test cases for numeric ranges or string-length validation.</p>
            <p className="mt-1 text-sm text-muted-foreground">The generated values will appear here. Everything runs locally.</p>
          </div>
        ) : (
          <BoundaryTable results={results} />
        )}
      </div>
    </div>
  );
}

function PresetList({ children }: { children: ReactNode }) {
  return (
    <div className="flex flex-col gap-1.5">
      <p className="text-sm font-medium">Presets</p>
      <div className="grid grid-cols-2 gap-1.5">{children}</div>
    </div>
  );
}

function BoundaryTable({ results }: { results: BoundaryResults }) {
  const stringMode = results.mode === "string";
  const csv = boundaryCsv(results);
  return (
    <div className="flex flex-col gap-3">
      <div className="flex flex-wrap items-center gap-2">
        <p className="mr-auto text-sm font-medium" data-slot="case-count">
          {caseCountText(results.cases.length)}
        </p>
        <CopyButton text={valuesText(results.cases)} label="Copy values" />
        <CopyButton text={boundaryMarkdown(results)} label="Copy table" />
        <CopyButton text={csv} label="Copy CSV" />
        <CopyButton text={boundaryJson(results)} label="Copy JSON" />
        <Button size="sm" variant="outline" onClick={() => void saveTextFile(csv, "boundary-values.csv", "text/csv")}>
          <DownloadIcon />
          Export CSV
        </Button>
      </div>
      <div className="overflow-x-auto rounded-md border border-border">
        <table className="w-full text-sm">
          <thead className="bg-muted/50 text-left text-xs text-muted-foreground">
            <tr>
              {stringMode && <th className="px-3 py-2 font-medium whitespace-nowrap">Length</th>}
              <th className="px-3 py-2 font-medium whitespace-nowrap">{stringMode ? "Example" : "Value"}</th>
              <th className="px-3 py-2 font-medium whitespace-nowrap">Status</th>
              <th className="px-3 py-2 font-medium">Description</th>
            </tr>
          </thead>
          <tbody className="divide-y divide-border">
            {results.cases.map((item, index) => (
              <tr key={index}>
                {stringMode && <td className="px-3 py-2 whitespace-nowrap tabular-nums">{item.length}</td>}
                <td className="group px-3 py-2">
                  <div className="flex items-center gap-1">
                    <code className="font-mono text-xs whitespace-pre">
                      {stringMode ? shortForm(item.value) : item.value}
                    </code>
                    <span className="opacity-0 transition-opacity group-focus-within:opacity-100 group-hover:opacity-100">
                      <CopyButton text={item.value} label="" />
                    </span>
                  </div>
                </td>
                <td className="px-3 py-2 whitespace-nowrap">
                  <Badge className="whitespace-normal" tone={item.valid ? "success" : "destructive"}>{statusText(item.valid)}</Badge>
                </td>
                <td className="min-w-40 px-3 py-2">{item.description}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </div>
  );
}
