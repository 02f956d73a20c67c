"use client";

import { DownloadIcon, ImageIcon } from "lucide-react";
import { useEffect, useState } from "react";
import { NativeSelect } from "@/components/ui/native-select";
import { Field } from "@/components/ui/field";
import { Badge } from "@/components/ui/badge";
import { Button } from "@/components/ui/button";
import { Input } from "@/components/ui/input";
import { hostFileReason } from "@/lib/host/file-failure";
import { formatFileSize } from "@/lib/format";
import { downloadBlob } from "@/lib/host/download";
import {
  formatInfo,
  generateTestImage,
  SIZE_PRESETS,
  TARGET_UNITS,
  targetBytesOf,
  TEST_IMAGE_FORMATS,
  testImageFileName,
  testImageInputError,
  type TargetUnit,
  type TestImage,
  type TestImageFormat,
} from "@/lib/tools/test-image";
import { toast } from "@/lib/toast";
import { ClearButton, ToolError } from "./tool-controls";
import { EmptyResult } from "./test-data-generator";
import { errorMessage } from "@/lib/error-message";


export function ImageTestDataGenerator() {
  const [preset, setPreset] = useState("custom");
  const [width, setWidth] = useState("1280");
  const [height, setHeight] = useState("720");
  const [format, setFormat] = useState<TestImageFormat>("png");
  const [size, setSize] = useState("");
  const [unit, setUnit] = useState<TargetUnit>("KB");
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const [image, setImage] = useState<(TestImage & { url: string }) | null>(null);

  // The preview URL goes with the result it shows, and with the tool.
  useEffect(() => () => (image ? URL.revokeObjectURL(image.url) : undefined), [image]);

  const inputError = testImageInputError({ width, height, size, unit });

  async function generate() {
    setBusy(true);
    setFailure(null);
    try {
      const made = await generateTestImage({ width: Number(width), height: Number(height), format, targetBytes: targetBytesOf(size, unit) });
      setImage({ ...made, url: URL.createObjectURL(made.preview) });
    } catch (error) {
      setFailure(errorMessage(error, "Failed to generate image."));
    } finally {
      setBusy(false);
    }
  }

  async function save() {
    if (!image) return;
    const name = testImageFileName(image.width, image.height, image.format);
    try {
      await downloadBlob(image.blob, name);
    } catch (error) {
      toast.error(`Couldn't save ${name}: ${hostFileReason(error) ?? errorMessage(error, "unknown error")}`);
    }
  }

  const shownError = inputError ?? failure;

  return (
    <div className="flex flex-col gap-6 @xl:flex-row @xl:items-start">
      <div className="flex w-full shrink-0 flex-col gap-4 @xl:w-72">
        <Field className="gap-1.5" label="Preset size">
          {({ id }) => (
            <NativeSelect
              id={id}
              value={preset}
              onChange={(event) => {
                setPreset(event.target.value);
                const chosen = SIZE_PRESETS.find((item) => item.label === event.target.value);
                if (chosen) {
                  setWidth(String(chosen.width));
                  setHeight(String(chosen.height));
                }
              }}
            >
              <option value="custom">Custom</option>
              {SIZE_PRESETS.map((item) => (
                <option key={item.label} value={item.label}>
                  {item.label}
                </option>
              ))}
            </NativeSelect>
          )}
        </Field>
        <div className="grid grid-cols-2 gap-3">
          <Field className="gap-1.5" label="Width (px)">
            {({ id }) => (
              <Input
                id={id}
                type="number"
                min={1}
                max={6000}
                value={width}
                onChange={(event) => {
                  setWidth(event.target.value);
                  setPreset("custom");
                }}
              />
            )}
          </Field>
          <Field className="gap-1.5" label="Height (px)">
            {({ id }) => (
              <Input
                id={id}
                type="number"
                min={1}
                max={6000}
                value={height}
                onChange={(event) => {
                  setHeight(event.target.value);
                  setPreset("custom");
                }}
              />
            )}
          </Field>
        </div>
        <Field className="gap-1.5" label="Format">
          {({ id }) => (
            <NativeSelect id={id} value={format} onChange={(event) => setFormat(event.target.value as TestImageFormat)}>
              {TEST_IMAGE_FORMATS.map((item) => (
                <option key={item.id} value={item.id}>
                  {item.label}
                </option>
              ))}
            </NativeSelect>
          )}
        </Field>
        <div className="flex flex-col gap-1.5">
          <Field className="gap-1.5" label="Target file size (optional)">
            {({ id }) => (
              <div className="flex gap-2">
                <Input id={id} type="number" min={0} step="any" placeholder="e.g. 500" value={size} onChange={(event) => setSize(event.target.value)} />
                <NativeSelect aria-label="Target size unit" className="w-20 shrink-0" value={unit} onChange={(event) => setUnit(event.target.value as TargetUnit)}>
                  {Object.keys(TARGET_UNITS).map((item) => (
                    <option key={item} value={item}>
                      {item}
                    </option>
                  ))}
                </NativeSelect>
              </div>
            )}
          </Field>
          <p className="text-xs text-muted-foreground">Leave blank to use the natural encoded size.</p>
        </div>
        {shownError !== null && <ToolError>{shownError}</ToolError>}
        <div className="flex flex-wrap items-center gap-2">
          <Button size="sm" disabled={busy || inputError !== null} onClick={() => void generate()}>
            <ImageIcon />
            {busy ? "Generating…" : "Generate"}
          </Button>
          <ClearButton disabled={busy || image === null} onClear={() => setImage(null)} />
        </div>
      </div>
      <div className="flex min-w-0 flex-1 flex-col gap-3">
        {image ? (
          <>
            <div className="flex flex-wrap items-center gap-1.5">
              <Badge className="whitespace-normal" tone="primary">
                {image.width} × {image.height}
              </Badge>
              <Badge className="whitespace-normal" tone="muted" data-slot="test-image-size">
                {formatFileSize(image.size)}
              </Badge>
              <Badge className="whitespace-normal" tone="muted">{formatInfo(image.format).label}</Badge>
              <Button size="sm" variant="outline" onClick={() => void save()}>
                <DownloadIcon />
                Download
              </Button>
            </div>
            {image.note && (
              <p data-slot="test-image-note" className="text-xs text-amber-700 dark:text-amber-400">
                ⚠️ {image.note}
              </p>
            )}
            <img src={image.url} alt="Generated test image preview" className="max-h-80 max-w-full self-start rounded-md border border-border object-contain" />
          </>
        ) : (
          <EmptyResult lead="Generate branded test images for upload, dimension, and file-size validation." />
        )}
      </div>
    </div>
  );
}
