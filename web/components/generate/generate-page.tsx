"use client";

import { Collapsible } from "@base-ui/react/collapsible";
import { ArrowRightIcon, ChevronDownIcon, Loader2Icon, TicketIcon } from "lucide-react";
import { useRouter } from "next/navigation";
import { useCallback, useEffect, useState } from "react";
import { AiBadge } from "@/components/common/ai-badge";
import { Button } from "@/components/ui/button";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { runGenerateQaAnalysis } from "@/lib/generation";
import type { GenerateForm, TestCaseFormat, TestCategory } from "@/lib/generation/types";
import { LoadFailure } from "@/components/common/load-failure";
import { useSettings } from "@/lib/settings";
import { logActivity } from "@/lib/stores/activity-store";
import { generateSessionStore, useGenerateSession } from "@/lib/stores/generate-session-store";
import { useTestSuites } from "@/lib/stores/use-test-suites";
import { toast } from "@/lib/toast";
import type { WorkItem } from "@/lib/trackers";
import { ConfirmDialog } from "@/components/common/confirm-dialog";
import {
  EMPTY_GENERATE_FORM,
  FIELD_ERROR_MESSAGES,
  hasFormContent,
  hasOptionalSections,
  REQUIRED_TEXT_FIELDS,
  toggleCategory,
  validateGenerateForm,
  type FieldErrors,
  type RequiredTextField,
} from "./constants";
import { ExampleDialog } from "./example-dialog";
import type { GenerateExample } from "./examples";
import { FormCard, FormField } from "./form-fields";
import { GenerationProgress } from "./generation-progress";
import { ImportUserStoryDialog } from "./import-user-story-dialog";
import { missingKeyMessage, runGeneration } from "./run-generation";
import { TestingOptions } from "./testing-options";

type TextField = Exclude<keyof GenerateForm, "testingCategories" | "testCaseFormat">;

function isRequired(field: TextField): field is RequiredTextField {
  return (REQUIRED_TEXT_FIELDS as readonly string[]).includes(field);
}

// The form always comes from the session store, so a handler never writes back a stale copy.
function currentForm(): GenerateForm {
  return generateSessionStore.getSnapshot().form;
}

export function GeneratePage() {
  const router = useRouter();
  const { settings, loaded, status: settingsStatus, error: settingsError, retry: retrySettings } = useSettings();
  const { saveTestSuite } = useTestSuites();
  const { form, isGenerating, startedAt, setForm, cancelGeneration } = useGenerateSession();
  const [errors, setErrors] = useState<FieldErrors>({});
  const [optionalOpen, setOptionalOpen] = useState(false);
  const [exampleOpen, setExampleOpen] = useState(false);
  const [importOpen, setImportOpen] = useState(false);
  const [confirmClear, setConfirmClear] = useState(false);
  const [pendingStory, setPendingStory] = useState<WorkItem | null>(null);

  const canGenerate = loaded && !isGenerating;
  const filled = hasFormContent(form);

  function updateText(field: TextField, value: string) {
    setForm({ ...currentForm(), [field]: value });
    if (isRequired(field) && errors[field]) setErrors(({ [field]: _dropped, ...rest }) => rest);
  }

  function leave(field: RequiredTextField) {
    if (currentForm()[field].trim() === "") setErrors((was) => ({ ...was, [field]: FIELD_ERROR_MESSAGES[field] }));
  }

  function onToggleCategory(category: TestCategory) {
    const form = currentForm();
    setForm({ ...form, testingCategories: toggleCategory(form.testingCategories, category) });
    setErrors(({ testingCategories: _dropped, ...rest }) => rest);
  }

  function onFormatChange(testCaseFormat: TestCaseFormat) {
    setForm({ ...currentForm(), testCaseFormat });
  }

  const handleGenerate = useCallback(() => {
    if (!loaded || generateSessionStore.getSnapshot().isGenerating) return;
    const submitted = currentForm();
    const found = validateGenerateForm(submitted);
    if (Object.keys(found).length > 0) {
      setErrors(found);
      toast.error("Validation Required", { description: "Please complete the highlighted fields and try again." });
      return;
    }
    setErrors({});
    const keyMessage = missingKeyMessage(settings);
    if (keyMessage) {
      toast.error(keyMessage);
      return;
    }
    // The run outlives this page: it reaches out only through module-level stores and the router.
    void runGeneration(submitted, settings, {
      runAnalysis: runGenerateQaAnalysis,
      saveTestSuite,
      logActivity,
      navigate: (href) => router.push(href),
      currentPath: () => window.location.pathname,
    });
  }, [loaded, settings, saveTestSuite, router]);

  useEffect(() => {
    function onKeyDown(event: KeyboardEvent) {
      if (event.key !== "Enter" || !(event.ctrlKey || event.metaKey) || !canGenerate) return;
      event.preventDefault();
      handleGenerate();
    }
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [canGenerate, handleGenerate]);

  function clearForm() {
    setForm(EMPTY_GENERATE_FORM);
    setErrors({});
    toast.success("Form cleared.");
  }

  function applyExample(example: GenerateExample) {
    setForm({ ...example, testingCategories: [...example.testingCategories], testCaseFormat: "standard" });
    setErrors({});
    setExampleOpen(false);
    if (example.requirementRef !== "" || hasOptionalSections(example)) setOptionalOpen(true);
    toast.success("Example loaded. Edit it or generate as-is.");
  }

  function importStory(item: WorkItem) {
    const form = currentForm();
    setForm({
      ...form,
      featureName: item.summary,
      module: item.project,
      requirementRef: item.key,
      userStory: item.description,
      acceptanceCriteria: item.acceptanceCriteria ?? "",
      businessRules: item.businessRules ?? "",
      additionalContext: item.additionalContext ?? "",
      apiDocumentation: item.apiDocumentation ?? "",
      uiNotes: item.uiNotes ?? "",
    });
    setErrors({});
    setImportOpen(false);
    // The requirement ID alone is not worth opening the section for.
    if (hasOptionalSections(item)) setOptionalOpen(true);
    toast.success(`Imported ${item.key}. Review before generating.`);
  }

  function chooseStory(item: WorkItem) {
    if (!hasFormContent(currentForm())) {
      importStory(item);
      return;
    }
    setImportOpen(false);
    setPendingStory(item);
  }

  const field = (name: TextField) => ({
    value: form[name] ?? "",
    onChange: (value: string) => updateText(name, value),
    ...(isRequired(name) ? { onBlur: () => leave(name), error: errors[name], required: true } : {}),
  });

  return (
    <div className="mx-auto flex w-full max-w-4xl flex-col gap-6 pb-4">
      <header className="flex flex-col gap-3 sm:flex-row sm:items-start sm:justify-between">
        <div className="flex flex-col gap-2">
          <h1 className="text-2xl font-semibold tracking-tight">Generate Test Cases</h1>
          <p className="max-w-2xl text-sm text-muted-foreground">
            Give it a user story, acceptance criteria, and any context, and the AI will draft a full set of enterprise-quality
            test cases across the categories you choose. Results depend on how detailed your user story is and which AI model
            you have selected.
          </p>
        </div>
        <Button variant="outline" onClick={() => setImportOpen(true)}>
          <TicketIcon />
          Import User Story
        </Button>
      </header>

      {/* Generating needs the provider and its key: without them the button stays off, so say why. */}
      {settingsStatus === "failed" && <LoadFailure what="your settings" error={settingsError} onRetry={retrySettings} />}

      {!filled && (
        <p className="flex flex-wrap items-center gap-1 text-sm text-muted-foreground">
          Tip: not sure what to write?
          <Button variant="link" className="h-auto p-0" onClick={() => setExampleOpen(true)}>
            View Sample Requirement
          </Button>
        </p>
      )}

      <FormCard title="Feature Details" required>
        <div className="grid gap-4 sm:grid-cols-2">
          <FormField label="Feature Name" placeholder="e.g. User Authentication" {...field("featureName")} />
          <FormField label="Module" placeholder="e.g. Login" {...field("module")} />
        </div>
      </FormCard>

      <FormCard title="Requirements" required>
        <FormField
          label="User Story"
          rows={3}
          placeholder="Describe the user's goal..."
          hint="Use the format: As a <user>, I want to <action>, so that <benefit>."
          {...field("userStory")}
        />
        <FormField
          label="Acceptance Criteria"
          rows={4}
          placeholder="Describe the expected behavior..."
          hint="Use Given / When / Then statements to describe expected behavior."
          {...field("acceptanceCriteria")}
        />
      </FormCard>

      <Collapsible.Root
        open={optionalOpen}
        onOpenChange={setOptionalOpen}
        className="rounded-xl border border-border bg-card text-card-foreground"
      >
        <Collapsible.Trigger className="group flex w-full items-center justify-between px-5 py-4 text-left text-base font-semibold">
          Optional Information
          <ChevronDownIcon aria-hidden className="size-4 transition-transform group-data-panel-open:rotate-180" />
        </Collapsible.Trigger>
        <Collapsible.Panel className="flex flex-col gap-4 px-5 pb-5">
          <FormField label="Requirement ID" placeholder="Optional (e.g. AUTH-001)" {...field("requirementRef")} />
          <FormField
            label="Business Rules"
            rows={2}
            placeholder="Optional constraints or validations..."
            hint="Include business constraints, limits, permissions, or validations if applicable."
            {...field("businessRules")}
          />
          <FormField
            label="Additional Context"
            rows={2}
            placeholder="Optional business or technical context..."
            {...field("additionalContext")}
          />
          <FormField
            label="API Documentation"
            rows={3}
            placeholder="Optional endpoint or request details..."
            hint="Include API endpoints, request parameters, or response details if available."
            {...field("apiDocumentation")}
          />
          <FormField
            label="UI Notes"
            rows={3}
            placeholder="Optional UI behavior or design notes..."
            hint="Include UI behaviors, validation messages, or interaction details if applicable."
            {...field("uiNotes")}
          />
        </Collapsible.Panel>
      </Collapsible.Root>

      <TestingOptions
        categories={form.testingCategories}
        format={form.testCaseFormat}
        error={errors.testingCategories}
        onToggleCategory={onToggleCategory}
        onFormatChange={onFormatChange}
      />

      {isGenerating && <GenerationProgress startedAt={startedAt} provider={settings.activeProvider} onCancel={cancelGeneration} />}

      {/* Left-aligned, and marked as the page's action bar: toasts then stand above it.
          It sticks to the scroll box's bottom edge, past the box's padding, so no
          form shows below it. */}
      <div
        data-slot="action-bar"
        className="sticky -bottom-4 z-10 -mx-2 flex items-center gap-3 border-t border-border bg-background px-2 py-3 md:-bottom-6"
      >
        <Button variant="outline" disabled={isGenerating} onClick={() => (filled ? setConfirmClear(true) : clearForm())}>
          Clear Form
        </Button>
        <Tooltip>
          <TooltipTrigger render={<Button disabled={!canGenerate} onClick={handleGenerate} />}>
            {isGenerating ? (
              <>
                <Loader2Icon className="animate-spin" />
                Generating...
              </>
            ) : (
              <>
                <AiBadge aria-hidden surface="primary" />
                Generate Test Cases
                <ArrowRightIcon />
              </>
            )}
          </TooltipTrigger>
          <TooltipContent>Uses AI to generate test cases. Consumes your AI provider&apos;s tokens.</TooltipContent>
        </Tooltip>
      </div>

      <ExampleDialog open={exampleOpen} onOpenChange={setExampleOpen} formHasContent={filled} onUse={applyExample} />
      <ImportUserStoryDialog open={importOpen} onOpenChange={setImportOpen} onChoose={chooseStory} />
      <ConfirmDialog
        open={confirmClear}
        onOpenChange={setConfirmClear}
        title="Clear this form?"
        description="Everything you've entered on this page will be removed. This can't be undone."
        confirmLabel="Clear"
        onConfirm={clearForm}
      />
      <ConfirmDialog
        open={pendingStory !== null}
        onOpenChange={(open) => {
          if (!open) setPendingStory(null);
        }}
        title="Replace what you've entered?"
        description="Importing this story will overwrite the fields you've already filled in on this form. This can't be undone."
        confirmLabel="Replace"
        onConfirm={() => {
          if (pendingStory) importStory(pendingStory);
        }}
      />
    </div>
  );
}
