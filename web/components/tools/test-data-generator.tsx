"use client";

import { ChevronDownIcon, ChevronRightIcon, CopyIcon, DownloadIcon } from "lucide-react";
import { useMemo, useState, type ReactNode } from "react";
import { CopyButton } from "@/components/common/copy-button";
import { SearchInput } from "@/components/common/search-input";
import { NativeSelect } from "@/components/ui/native-select";
import { Field } from "@/components/ui/field";
import { Button } from "@/components/ui/button";
import { Input } from "@/components/ui/input";
import {
  copyLabel,
  DEFAULT_FIELDS,
  downloadExtension,
  fieldCategoriesMatching,
  formatTestData,
  generateTestData,
  INVALID_MODES,
  LOCALES,
  MAX_ROWS,
  noFieldsMatchText,
  numberRange,
  OUTPUT_FORMATS,
  passwordLength,
  RATES,
  rowCount,
  rowCountText,
  type FieldId,
  type InvalidMode,
  type LocaleId,
  type OutputFormat,
  type TestDataResult,
} from "@/lib/tools/test-data";
import { toast } from "@/lib/toast";
import { ClearButton, GenerateButton, saveTextFile } from "./tool-controls";

export function OptionBox({ title, children }: { title: string; children: ReactNode }) {
  return (
    <fieldset className="flex min-w-0 flex-col gap-3 rounded-lg border border-border p-3">
      <legend className="px-1 text-sm font-medium">{title}</legend>
      {children}
    </fieldset>
  );
}

export function EmptyResult({ lead }: { lead: string }) {
  return (
    <div className="rounded-lg border border-dashed border-border p-6 text-center">
      <p className="text-sm font-medium">{lead}</p>
      <p className="mt-1 text-sm text-muted-foreground">Everything is generated locally. Nothing leaves your machine.</p>
    </div>
  );
}

function FieldPicker({ selected, onToggle }: { selected: ReadonlySet<FieldId>; onToggle: (id: FieldId) => void }) {
  const [search, setSearch] = useState("");
  const [folded, setFolded] = useState<ReadonlySet<string>>(() => new Set());
  const groups = fieldCategoriesMatching(search);

  function toggleFold(category: string) {
    setFolded((current) => {
      const next = new Set(current);
      if (!next.delete(category)) next.add(category);
      return next;
    });
  }

  return (
    <div className="flex min-w-0 flex-col gap-2">
      <p className="text-sm font-medium">Fields</p>
      <SearchInput value={search} onChange={setSearch} placeholder="Search fields..." aria-label="Search fields" />
      <div data-slot="field-list" className="flex max-h-64 flex-col gap-1 overflow-y-auto rounded-md border border-border p-2">
        {groups.length === 0 && <p className="px-1 py-2 text-sm text-muted-foreground">{noFieldsMatchText(search)}</p>}
        {groups.map((group) => {
          const open = !folded.has(group.category);
          const Chevron = open ? ChevronDownIcon : ChevronRightIcon;
          return (
            <div key={group.category} role="group" aria-label={group.category}>
              <button
                type="button"
                aria-expanded={open}
                onClick={() => toggleFold(group.category)}
                className="flex w-full items-center gap-1 rounded px-1 py-1 text-xs font-semibold tracking-wide text-muted-foreground uppercase hover:text-foreground"
              >
                <Chevron className="size-3.5" aria-hidden="true" />
                {group.category}
              </button>
              {open && (
                <div className="grid grid-cols-1 gap-x-2 pl-2 @xs:grid-cols-2 @xl:grid-cols-1">
                  {group.fields.map((field) => (
                    <label key={field.id} className="flex min-w-0 items-center gap-2 py-0.5 text-sm">
                      <input type="checkbox" className="size-4 shrink-0 accent-primary" checked={selected.has(field.id)} onChange={() => onToggle(field.id)} />
                      <span className="truncate">{field.label}</span>
                    </label>
                  ))}
                </div>
              )}
            </div>
          );
        })}
      </div>
    </div>
  );
}

async function copyCell(text: string) {
  try {
    await navigator.clipboard.writeText(text);
    toast.success("Copied");
  } catch {
    toast.error("Couldn't copy to clipboard.");
  }
}

function ResultTable({ result }: { result: TestDataResult }) {
  return (
    <div className="max-h-[28rem] overflow-auto rounded-md border border-border">
      <table className="w-full text-sm">
        <thead className="sticky top-0 bg-muted text-left text-xs text-muted-foreground">
          <tr>
            {result.columns.map((column) => (
              <th key={column.id} className="px-3 py-2 font-medium whitespace-nowrap">
                {column.label}
              </th>
            ))}
          </tr>
        </thead>
        <tbody className="divide-y divide-border">
          {result.rows.map((row, r) => (
            <tr key={r}>
              {row.map((cell, c) => (
                <td key={c} className="group px-3 py-1.5 whitespace-nowrap">
                  <span className="inline-flex items-center gap-1">
                    {cell === null ? <em className="text-muted-foreground">NULL</em> : <span className="font-mono text-xs">{cell}</span>}
                    <button
                      type="button"
                      aria-label="Copy value"
                      onClick={() => void copyCell(cell ?? "NULL")}
                      className="rounded p-0.5 text-muted-foreground opacity-0 transition-opacity group-focus-within:opacity-100 group-hover:opacity-100 hover:text-foreground focus-visible:opacity-100"
                    >
                      <CopyIcon className="size-3" aria-hidden="true" />
                    </button>
                  </span>
                </td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

export function TestDataGenerator() {
  const [fields, setFields] = useState<ReadonlySet<FieldId>>(() => new Set(DEFAULT_FIELDS));
  const [count, setCount] = useState("10");
  const [locale, setLocale] = useState<LocaleId>("US");
  const [format, setFormat] = useState<OutputFormat>("table");
  const [length, setLength] = useState("12");
  const [min, setMin] = useState("0");
  const [max, setMax] = useState("1000");
  const [nullRate, setNullRate] = useState(0);
  const [duplicateRate, setDuplicateRate] = useState(0);
  const [mode, setMode] = useState<InvalidMode>("Valid");
  const [seed, setSeed] = useState("");
  const [result, setResult] = useState<TestDataResult | null>(null);

  const output = useMemo(() => (result ? formatTestData(result, format) : ""), [result, format]);
  const showPassword = fields.has("password");
  const showRange = fields.has("integer") || fields.has("decimal");
  const range = numberRange(min, max);

  function toggleField(id: FieldId) {
    setFields((current) => {
      const next = new Set(current);
      if (!next.delete(id)) next.add(id);
      return next;
    });
  }

  function generate() {
    const made = generateTestData({
      fields: [...fields],
      count: rowCount(count),
      locale,
      passwordLength: passwordLength(length),
      min: range.min,
      max: range.max,
      nullRate,
      duplicateRate,
      mode,
      seed,
    });
    if (made) setResult(made);
  }

  const rateSelect = (label: string, value: number, onChange: (rate: number) => void) => (
    <Field className="gap-1.5" label={label}>
      {({ id }) => (
        <NativeSelect id={id} value={value} onChange={(event) => onChange(Number(event.target.value))}>
          {RATES.map((rate) => (
            <option key={rate} value={rate}>
              {rate}%
            </option>
          ))}
        </NativeSelect>
      )}
    </Field>
  );

  return (
    <div className="flex flex-col gap-6 @xl:flex-row @xl:items-start">
      <div className="flex w-full shrink-0 flex-col gap-4 @xl:w-72">
        <FieldPicker selected={fields} onToggle={toggleField} />
        <div className="grid grid-cols-2 gap-3">
          <Field className="gap-1.5" label="Count">
            {({ id }) => <Input id={id} type="number" min={1} max={MAX_ROWS} value={count} onChange={(event) => setCount(event.target.value)} />}
          </Field>
          <Field className="gap-1.5" label="Locale">
            {({ id }) => (
              <NativeSelect id={id} value={locale} onChange={(event) => setLocale(event.target.value as LocaleId)}>
                {LOCALES.map((item) => (
                  <option key={item.id} value={item.id}>
                    {item.flag} {item.name}
                  </option>
                ))}
              </NativeSelect>
            )}
          </Field>
        </div>
        <Field className="gap-1.5" label="Output format">
          {({ id }) => (
            <NativeSelect id={id} value={format} onChange={(event) => setFormat(event.target.value as OutputFormat)}>
              {OUTPUT_FORMATS.map((item) => (
                <option key={item.id} value={item.id}>
                  {item.label}
                </option>
              ))}
            </NativeSelect>
          )}
        </Field>
        {(showPassword || showRange) && (
          <OptionBox title="Advanced">
            {showPassword && (
              <Field className="gap-1.5" label="Password length">
                {({ id }) => <Input id={id} type="number" min={4} max={64} value={length} onChange={(event) => setLength(event.target.value)} />}
              </Field>
            )}
            {showRange && (
              <div className="flex flex-col gap-1.5">
                <p className="text-sm font-medium">Range</p>
                <div className="grid grid-cols-2 gap-2">
                  <Input aria-label="Minimum" type="number" value={min} onChange={(event) => setMin(event.target.value)} />
                  <Input aria-label="Maximum" type="number" value={max} onChange={(event) => setMax(event.target.value)} />
                </div>
                {range.swapped && (
                  <p role="status" className="text-xs text-muted-foreground">
                    Minimum is above Maximum, so values run from {range.min} to {range.max}.
                  </p>
                )}
              </div>
            )}
          </OptionBox>
        )}
        <OptionBox title="QA Testing Features">
          <div className="grid grid-cols-2 gap-3">
            {rateSelect("Null rate", nullRate, setNullRate)}
            {rateSelect("Duplicate rate", duplicateRate, setDuplicateRate)}
          </div>
          <Field className="gap-1.5" label="Invalid data mode">
            {({ id }) => (
              <NativeSelect id={id} value={mode} onChange={(event) => setMode(event.target.value as InvalidMode)}>
                {INVALID_MODES.map((item) => (
                  <option key={item} value={item}>
                    {item}
                  </option>
                ))}
              </NativeSelect>
            )}
          </Field>
          <Field className="gap-1.5" label="Random seed (optional)">
            {({ id }) => <Input id={id} value={seed} placeholder="Same seed → same data" onChange={(event) => setSeed(event.target.value)} />}
          </Field>
        </OptionBox>
        <div className="flex flex-wrap items-center gap-2">
          <GenerateButton onGenerate={generate} disabled={fields.size === 0} />
          <ClearButton disabled={result === null} onClear={() => setResult(null)} />
        </div>
      </div>

      <div className="min-w-0 flex-1">
        {result === null ? (
          <EmptyResult lead="Generate realistic test data for forms, APIs, imports, and databases." />
        ) : (
          <div className="flex flex-col gap-3">
            <div className="flex flex-wrap items-center gap-2">
              <p className="mr-auto text-sm font-medium" data-slot="row-count">
                {rowCountText(result.rows.length)}
              </p>
              <CopyButton text={output} label={copyLabel(format)} />
              <Button size="sm" variant="outline" onClick={() => void saveTextFile(output, `test-data.${downloadExtension(format)}`, "text/plain")}>
                <DownloadIcon />
                Download
              </Button>
            </div>
            {format === "table" ? (
              <ResultTable result={result} />
            ) : (
              <pre data-slot="test-data-output" className="max-h-[28rem] overflow-auto rounded-md border border-border bg-muted/40 p-3 font-mono text-xs whitespace-pre">
                {output}
              </pre>
            )}
          </div>
        )}
      </div>
    </div>
  );
}
