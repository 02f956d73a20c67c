"use client";

import { Toggle } from "@base-ui/react/toggle";
import { CheckIcon } from "lucide-react";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { TEST_CATEGORIES, type TestCaseFormat, type TestCategory } from "@/lib/generation/types";
import { cn } from "@/lib/utils";
import { CATEGORY_DESCRIPTIONS } from "./constants";
import { FormCard } from "./form-fields";

const toggleClass =
  "inline-flex items-center gap-1.5 rounded-full border border-border px-3 py-1.5 text-sm transition-colors outline-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring disabled:pointer-events-none disabled:opacity-50 data-pressed:border-primary data-pressed:bg-primary/10 data-pressed:text-primary";

const FORMATS: readonly { value: TestCaseFormat; label: string }[] = [
  { value: "standard", label: "Standard" },
  { value: "gherkin", label: "BDD (Gherkin)" },
];

export function TestingOptions({
  categories,
  format,
  error,
  onToggleCategory,
  onFormatChange,
}: {
  categories: readonly TestCategory[];
  format: TestCaseFormat | undefined;
  error?: string;
  onToggleCategory: (category: TestCategory) => void;
  onFormatChange: (format: TestCaseFormat) => void;
}) {
  const current = format ?? "standard";
  return (
    <FormCard title="Testing Options" required invalid={Boolean(error)} error={error}>
      <div role="group" aria-label="Testing categories" className="flex flex-wrap gap-2">
        {TEST_CATEGORIES.map((category) => {
          const pressed = categories.includes(category);
          return (
            <Tooltip key={category}>
              <TooltipTrigger
                render={
                  <Toggle pressed={pressed} onPressedChange={() => onToggleCategory(category)} className={toggleClass} />
                }
              >
                {pressed && <CheckIcon aria-hidden className="size-3.5" />}
                {category}
              </TooltipTrigger>
              <TooltipContent className="max-w-64">{CATEGORY_DESCRIPTIONS[category]}</TooltipContent>
            </Tooltip>
          );
        })}
      </div>
      <div className="flex flex-col gap-2">
        <p className="text-sm font-medium">Test Case Format</p>
        <div role="group" aria-label="Test Case Format" className="flex flex-wrap gap-2">
          {FORMATS.map(({ value, label }) => (
            <Toggle
              key={value}
              pressed={current === value}
              onPressedChange={() => onFormatChange(value)}
              className={cn(toggleClass, "rounded-md")}
            >
              {label}
            </Toggle>
          ))}
        </div>
        <p className="text-xs text-muted-foreground">
          {current === "gherkin" ? "Steps are written as Given / When / Then." : "Steps are written as a numbered sequence of actions."}
        </p>
      </div>
    </FormCard>
  );
}
