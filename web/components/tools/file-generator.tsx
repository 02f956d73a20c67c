"use client";

import { DownloadIcon, FileIcon, PackageIcon, RulerIcon } from "lucide-react";
import { useEffect, useState } from "react";
import { NativeSelect } from "@/components/ui/native-select";
import { Field } from "@/components/ui/field";
import { Badge } from "@/components/ui/badge";
import { Button } from "@/components/ui/button";
import { Input } from "@/components/ui/input";
import { formatFileSize } from "@/lib/format";
import { fileFailureReason } from "@/lib/host/file-failure";
import { downloadBlob } from "@/lib/host/download";
import { toast } from "@/lib/toast";
import {
  automaticFileName,
  boundaryLimit,
  CONTENT_TYPES,
  contentTypeById,
  customBytes,
  FILE_TYPES,
  SIZE_PRESETS,
  SIZE_UNITS,
  sizeError,
  UPLOAD_KIT_NAME,
  type ContentTypeId,
  type FileTypeId,
  type GeneratedFile,
  type SizeUnit,
} from "@/lib/tools/file-generator";
import { runFileWork, stopFileWorker, warmFileWorker } from "@/lib/tools/file-work";
import { cn } from "@/lib/utils";
import { ClearButton } from "./tool-controls";
import { EmptyResult, OptionBox } from "./test-data-generator";
import { errorMessage } from "@/lib/error-message";

type Job = "file" | "boundary" | "kit";

async function saveBlob(blob: Blob, name: string): Promise<void> {
  try {
    await downloadBlob(blob, name);
  } catch (error) {
    toast.error(`Couldn't save ${name}: ${fileFailureReason(error)}`);
  }
}


function UnitSelect({ value, onChange, label }: { value: SizeUnit; onChange: (unit: SizeUnit) => void; label: string }) {
  return (
    <NativeSelect aria-label={label} className="w-24 shrink-0" value={value} onChange={(event) => onChange(event.target.value as SizeUnit)}>
      {Object.keys(SIZE_UNITS).map((unit) => (
        <option key={unit} value={unit}>
          {unit}
        </option>
      ))}
    </NativeSelect>
  );
}

function FileCard({ file }: { file: GeneratedFile }) {
  return (
    <div data-slot="generated-file" className="flex min-w-0 flex-col gap-2 rounded-lg border border-border p-3">
      <div className="flex min-w-0 items-center gap-2">
        <FileIcon className="size-4 shrink-0 text-primary" aria-hidden="true" />
        <p className="min-w-0 flex-1 truncate text-sm font-medium" title={file.filename}>
          {file.filename}
        </p>
        <Button size="sm" variant="outline" onClick={() => void saveBlob(file.blob, file.filename)}>
          <DownloadIcon />
          Download
        </Button>
      </div>
      <div className="flex flex-wrap gap-1.5">
        <Badge className="whitespace-normal" tone="primary">{file.fileType.toUpperCase()}</Badge>
        <Badge className="whitespace-normal" tone="muted" data-slot="file-size">
          {formatFileSize(file.sizeBytes)}
        </Badge>
        <Badge className="whitespace-normal" tone="muted">{file.generatedAt.toLocaleString()}</Badge>
      </div>
      {file.note && (
        <p data-slot="file-note" className="text-xs text-warning">
          {file.note}
        </p>
      )}
    </div>
  );
}

export function FileGenerator() {
  const [type, setType] = useState<FileTypeId>("txt");
  const [preset, setPreset] = useState<number | "custom">(SIZE_PRESETS[0].bytes);
  const [customAmount, setCustomAmount] = useState("1");
  const [customUnit, setCustomUnit] = useState<SizeUnit>("MB");
  const [content, setContent] = useState<ContentTypeId>("structured");
  const [typedName, setTypedName] = useState("test.txt");
  const [auto, setAuto] = useState(true);
  const [limitAmount, setLimitAmount] = useState("5");
  const [limitUnit, setLimitUnit] = useState<SizeUnit>("MB");
  const [job, setJob] = useState<Job | null>(null);
  const [progress, setProgress] = useState("");
  const [file, setFile] = useState<GeneratedFile | null>(null);
  const [boundary, setBoundary] = useState<GeneratedFile[] | null>(null);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    warmFileWorker();
    return stopFileWorker;
  }, []);

  const size = preset === "custom" ? customBytes(customAmount, customUnit) : preset;
  const sizeProblem = sizeError(size);
  // The automatic name follows type, content and size for as long as it is on.
  const filename = auto && sizeProblem === null ? automaticFileName(type, content, size) : typedName;
  const shownError = sizeProblem ?? error;

  async function runJob(which: Job, work: () => Promise<void>, fallback: string) {
    setJob(which);
    setError(null);
    try {
      await work();
    } catch (failure) {
      setError(errorMessage(failure, fallback));
    } finally {
      setJob(null);
      setProgress("");
    }
  }

  const generate = () =>
    runJob(
      "file",
      async () => {
        const made = await runFileWork({ kind: "file", request: { type, content, size, filename: filename.trim() === "" ? undefined : filename } });
        setFile(made);
      },
      "Failed to generate file.",
    );

  function generateBoundary() {
    const limit = boundaryLimit(limitAmount, limitUnit);
    if (limit === null) return;
    void runJob(
      "boundary",
      async () => {
        setBoundary(await runFileWork({ kind: "boundary", type, content, limit }));
      },
      "Failed to generate boundary set.",
    );
  }

  const generateKit = () =>
    runJob(
      "kit",
      async () => {
        const kit = await runFileWork({ kind: "kit" }, setProgress);
        await saveBlob(kit, UPLOAD_KIT_NAME);
      },
      "Failed to generate the upload test kit.",
    );

  const busy = job !== null;
  const label = (which: Job, idle: string) => (job === which ? (which === "kit" && progress !== "" ? progress : "Generating…") : idle);

  return (
    <div className="flex flex-col gap-6 @xl:flex-row @xl:items-start">
      <div className="flex w-full shrink-0 flex-col gap-4 @xl:w-72">
        <Field className="gap-1.5" label="File type">
          {({ id }) => (
            <NativeSelect id={id} value={type} onChange={(event) => setType(event.target.value as FileTypeId)}>
              {FILE_TYPES.map((item) => (
                <option key={item.id} value={item.id}>
                  {item.label}
                </option>
              ))}
            </NativeSelect>
          )}
        </Field>

        <div className="flex flex-col gap-1.5">
          <p className="text-sm font-medium">File size</p>
          <div role="group" aria-label="File size" className="flex flex-wrap gap-1.5">
            {[...SIZE_PRESETS.map((item) => ({ key: item.bytes as number | "custom", text: item.label as string })), { key: "custom" as const, text: "Custom" }].map(
              (chip) => (
                <button
                  key={chip.text}
                  type="button"
                  aria-pressed={preset === chip.key}
                  onClick={() => setPreset(chip.key)}
                  className={cn(
                    "rounded-full border border-border px-2.5 py-1 text-xs font-medium transition-colors hover:bg-accent",
                    preset === chip.key && "border-primary bg-primary text-primary-foreground hover:bg-primary/90",
                  )}
                >
                  {chip.text}
                </button>
              ),
            )}
          </div>
          {preset === "custom" && (
            <div className="flex gap-2">
              <Input aria-label="Custom size" type="number" min={0} step="any" value={customAmount} onChange={(event) => setCustomAmount(event.target.value)} />
              <UnitSelect label="Custom size unit" value={customUnit} onChange={setCustomUnit} />
            </div>
          )}
        </div>

        <Field className="gap-1.5" label="Content type">
          {({ id }) => (
            <div className="flex flex-col gap-1">
              <NativeSelect id={id} value={content} onChange={(event) => setContent(event.target.value as ContentTypeId)}>
                {CONTENT_TYPES.map((item) => (
                  <option key={item.id} value={item.id}>
                    {item.label}
                  </option>
                ))}
              </NativeSelect>
              <p className="text-xs text-muted-foreground">{contentTypeById(content).description}</p>
            </div>
          )}
        </Field>

        <div className="flex flex-col gap-1.5">
          <Field className="gap-1.5" label="Filename">
            {({ id }) => (
              <Input
                id={id}
                value={filename}
                onChange={(event) => {
                  setTypedName(event.target.value);
                  setAuto(false);
                }}
              />
            )}
          </Field>
          <label className="flex items-center gap-2 text-sm">
            <input
              type="checkbox"
              className="size-4 accent-primary"
              checked={auto}
              onChange={(event) => {
                if (!event.target.checked) setTypedName(filename);
                setAuto(event.target.checked);
              }}
            />
            Auto-generate
          </label>
        </div>

        {shownError !== null && (
          <p role="alert" className="text-sm break-words text-destructive">
            ❌ {shownError}
          </p>
        )}
        <div className="flex flex-wrap items-center gap-2">
          <Button size="sm" disabled={busy || sizeProblem !== null} onClick={() => void generate()}>
            <FileIcon />
            {label("file", "Generate File")}
          </Button>
          <ClearButton
            disabled={file === null && boundary === null}
            onClear={() => {
              setFile(null);
              setBoundary(null);
              setError(null);
            }}
          />
        </div>

        <OptionBox title="Boundary file generator">
          <p className="text-xs text-muted-foreground">Generates files just below, exactly at, and just above a max upload limit.</p>
          <div className="flex gap-2">
            <Input aria-label="Limit" type="number" min={0} step="any" value={limitAmount} onChange={(event) => setLimitAmount(event.target.value)} />
            <UnitSelect label="Limit unit" value={limitUnit} onChange={setLimitUnit} />
          </div>
          <Button size="sm" variant="outline" disabled={busy} onClick={generateBoundary}>
            <RulerIcon />
            {label("boundary", "Generate boundary set")}
          </Button>
        </OptionBox>

        <OptionBox title="Upload test kit">
          <p className="text-xs text-muted-foreground">
            A ZIP with empty, large, corrupted, unicode, special-character, and multi-size test files ready to drop into a suite.
          </p>
          <Button size="sm" variant="outline" disabled={busy} onClick={() => void generateKit()}>
            <PackageIcon />
            {label("kit", "Generate upload test kit")}
          </Button>
        </OptionBox>
      </div>

      <div className="flex min-w-0 flex-1 flex-col gap-4">
        {file === null && boundary === null ? (
          <EmptyResult lead="Generate test files for upload, boundary, and negative testing." />
        ) : (
          <>
            {file && <FileCard file={file} />}
            {boundary && (
              <section aria-label="Boundary set" className="flex flex-col gap-2">
                <h3 className="text-sm font-semibold">Boundary set</h3>
                {boundary.map((item) => (
                  <FileCard key={item.filename} file={item} />
                ))}
              </section>
            )}
          </>
        )}
      </div>
    </div>
  );
}
