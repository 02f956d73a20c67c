"use client";

import { Select } from "@base-ui/react/select";
import { CheckIcon, ChevronDownIcon, EyeIcon, EyeOffIcon, LoaderCircleIcon, PlugZapIcon } from "lucide-react";
import { useSearchParams } from "next/navigation";
import { useEffect, useId, useState, useSyncExternalStore, type ComponentType, type MouseEvent } from "react";
import { LoadFailure } from "@/components/common/load-failure";
import { SettingsCard } from "@/components/settings/settings-card";
import { Field } from "@/components/ui/field";
import { Button } from "@/components/ui/button";
import { Input } from "@/components/ui/input";
import { getApiBaseUrl } from "@/lib/api-base-url";
import { isDesktopHost } from "@/lib/host/bridge";
import { openExternalUrl } from "@/lib/host/external-url";
import { TRACKER_REQUIRED_FIELDS, type AzureSettings, type GithubSettings, type JiraSettings, type TrelloSettings } from "@/lib/settings/settings";
import { getCurrentUserKey } from "@/lib/stores/session-store";
import { azureTestConnection } from "@/lib/trackers/azure-devops";
import {
  beginConnectionTest,
  clearConnectionResult,
  finishConnectionTest,
  getConnectionResult,
  getConnectionResultsVersion,
  subscribeConnectionResults,
  trackerStatus,
  type ConnectionResult,
  type TrackerStatus,
} from "@/lib/trackers/connection-results";
import { githubTestConnection } from "@/lib/trackers/github";
import { AzureDevOpsIcon, GitHubIcon, JiraIcon, TrelloIcon } from "@/lib/trackers/icons";
import { jiraTestConnection } from "@/lib/trackers/jira";
import { useAzureSettings, useGithubSettings, useJiraSettings, useTrackerSettingsFailure, useTrelloSettings } from "@/lib/trackers/settings-hooks";
import { azureSettingsStore, githubSettingsStore, jiraSettingsStore, trelloSettingsStore } from "@/lib/trackers/settings-store";
import { trelloTestConnection } from "@/lib/trackers/trello";
import type { ConnectionInfo, IntegrationProviderId } from "@/lib/trackers/types";
import { cn } from "@/lib/utils";

type IconComponent = ComponentType<{ className?: string }>;

const TRACKERS: ReadonlyArray<{ id: IntegrationProviderId; label: string; Icon: IconComponent }> = [
  { id: "jira", label: "Jira", Icon: JiraIcon },
  { id: "azure", label: "Azure DevOps", Icon: AzureDevOpsIcon },
  { id: "github", label: "GitHub Issues", Icon: GitHubIcon },
  { id: "trello", label: "Trello", Icon: TrelloIcon },
];

const SELECT_ITEMS = Object.fromEntries(TRACKERS.map(({ id, label }) => [id, label]));

function isTrackerId(value: string | null | undefined): value is IntegrationProviderId {
  return TRACKERS.some((tracker) => tracker.id === value);
}

const STATUS_LOOK: Record<TrackerStatus, { dot: string; label: string }> = {
  connected: { dot: "bg-success", label: "Connected" },
  failed: { dot: "bg-destructive", label: "Not connected" },
  unverified: { dot: "bg-warning", label: "Not verified" },
  "not-configured": { dot: "bg-muted-foreground/40", label: "Not configured" },
};

// The vendors' own pages where a user makes a token or key.
const VENDOR_PAGES = {
  jiraApiTokens: "https://id.atlassian.com/manage-profile/security/api-tokens",
  azureTokens: "https://learn.microsoft.com/azure/devops/organizations/accounts/use-personal-access-tokens-to-authenticate",
  githubTokens: "https://github.com/settings/tokens",
  trelloKeys: "https://trello.com/power-ups/admin",
} as const;

type FieldKind = "text" | "email" | "secret";

interface FieldSpec<T> {
  name: keyof T & string;
  label: string;
  kind: FieldKind;
  placeholder?: string;
  link?: { label: string; href: string };
}

// What a test says, per tracker, for each way it can end.
interface TestTexts<T> {
  trackerName: string;
  success(displayName: string): string;
  webNotOk: string;
  desktopUnreachable(record: T): string;
  webUnreachable: string;
}

async function runConnectionTest<T>(
  id: IntegrationProviderId,
  record: T,
  test: (record: T) => Promise<ConnectionInfo>,
  texts: TestTexts<T>,
): Promise<ConnectionResult> {
  if (isDesktopHost()) {
    try {
      const { displayName } = await test(record);
      return { ok: true, message: texts.success(displayName) };
    } catch (error) {
      if (error instanceof Error && error.name === "IntegrationApiError") return { ok: false, message: error.message };
      return { ok: false, message: texts.desktopUnreachable(record) };
    }
  }
  try {
    const response = await fetch(`${getApiBaseUrl()}/api/${id}/test-connection`, {
      method: "POST",
      headers: { "Content-Type": "application/json", "x-user-email": getCurrentUserKey() },
      body: JSON.stringify(record),
    });
    const answer = (await response.json()) as { ok?: unknown; displayName?: unknown; message?: unknown };
    if (answer.ok === true) return { ok: true, message: texts.success(String(answer.displayName ?? "")) };
    return { ok: false, message: typeof answer.message === "string" && answer.message !== "" ? answer.message : texts.webNotOk };
  } catch {
    return { ok: false, message: texts.webUnreachable };
  }
}

function useConnectionResult(id: IntegrationProviderId): ConnectionResult | undefined {
  useSyncExternalStore(subscribeConnectionResults, getConnectionResultsVersion, getConnectionResultsVersion);
  return getConnectionResult(id);
}

function StatusBadge({ status }: { status: TrackerStatus }) {
  const look = STATUS_LOOK[status];
  return (
    <span data-slot="tracker-status" data-status={status} className="flex items-center gap-2 text-sm font-normal text-muted-foreground">
      <span aria-hidden="true" className={cn("size-2 rounded-full", look.dot)} />
      {look.label}
    </span>
  );
}

function VendorLink({ label, href }: { label: string; href: string }) {
  const open = (event: MouseEvent<HTMLAnchorElement>) => {
    event.preventDefault();
    void openExternalUrl(href).catch(() => {});
  };
  return (
    <a href={href} target="_blank" rel="noreferrer noopener" onClick={open} className="text-xs font-medium text-primary underline-offset-4 hover:underline">
      {label}
    </a>
  );
}

function SecretInput({ id, value, placeholder, disabled, onChange }: { id: string; value: string; placeholder?: string; disabled: boolean; onChange(value: string): void }) {
  const [shown, setShown] = useState(false);
  return (
    <div className="relative">
      <Input
        id={id}
        type={shown ? "text" : "password"}
        autoComplete="off"
        spellCheck={false}
        value={value}
        placeholder={placeholder}
        disabled={disabled}
        onChange={(event) => onChange(event.target.value)}
        className="pr-10"
      />
      <Button
        type="button"
        variant="ghost"
        size="icon-sm"
        aria-label={shown ? "Hide value" : "Show value"}
        onClick={() => setShown((now) => !now)}
        className="absolute top-1/2 right-0.5 -translate-y-1/2"
      >
        {shown ? <EyeOffIcon /> : <EyeIcon />}
      </Button>
    </div>
  );
}

interface TrackerCardProps<T extends Record<string, string>> {
  id: IntegrationProviderId;
  description: string;
  fields: ReadonlyArray<FieldSpec<T>>;
  record: T;
  loaded: boolean;
  // A record that could not be read: shown in place of the fields, whose
  // edits would otherwise be written over it.
  failure: { error: Error | undefined; retry: () => void };
  update(next: T): void;
  // Edits of these fields keep the last test result.
  keepsResult?: ReadonlyArray<keyof T>;
  test(record: T): Promise<ConnectionInfo>;
  texts: TestTexts<T>;
}

function TrackerCard<T extends Record<string, string>>({
  id,
  description,
  fields,
  record,
  loaded,
  failure,
  update,
  keepsResult = [],
  test,
  texts,
}: TrackerCardProps<T>) {
  const baseId = useId();
  const result = useConnectionResult(id);
  const [testing, setTesting] = useState(false);
  const tracker = TRACKERS.find((entry) => entry.id === id)!;
  const required = TRACKER_REQUIRED_FIELDS[id] as ReadonlyArray<string>;
  const configured = required.every((name) => (record[name] ?? "") !== "");

  const edit = (name: keyof T & string, value: string) => {
    update({ ...record, [name]: value });
    if (!keepsResult.includes(name)) clearConnectionResult(id);
  };

  const runTest = async () => {
    const ticket = beginConnectionTest(id);
    setTesting(true);
    try {
      finishConnectionTest(id, ticket, await runConnectionTest(id, record, test, texts));
    } finally {
      setTesting(false);
    }
  };

  return (
    <SettingsCard
      title={
        <>
          <span className="flex items-center gap-2">
            <tracker.Icon className="size-5" />
            {tracker.label}
          </span>
          <StatusBadge status={trackerStatus(configured, result)} />
        </>
      }
      description={description}
    >
      {!loaded && failure.error && <LoadFailure what={`your ${tracker.label} settings`} error={failure.error} onRetry={failure.retry} />}
      {fields.map((field) => {
        const inputId = `${baseId}-${field.name}`;
        const value = record[field.name] ?? "";
        return (
          <Field className="gap-2 px-5 py-4" key={field.name} label={field.label} htmlFor={inputId} action={field.link && <VendorLink {...field.link} />}>
            {field.kind === "secret" ? (
              <SecretInput id={inputId} value={value} placeholder={field.placeholder} disabled={!loaded} onChange={(next) => edit(field.name, next)} />
            ) : (
              <Input
                id={inputId}
                type={field.kind}
                autoComplete="off"
                spellCheck={false}
                value={value}
                placeholder={field.placeholder}
                disabled={!loaded}
                onChange={(event) => edit(field.name, event.target.value)}
              />
            )}
          </Field>
        );
      })}
      <div className="flex flex-wrap items-center gap-3 px-5 py-4">
        <Button type="button" variant="outline" disabled={testing || !loaded} onClick={() => void runTest()}>
          {testing ? <LoaderCircleIcon data-slot="spinner" className="animate-spin" /> : <PlugZapIcon />}
          Test Connection
        </Button>
        <p aria-live="polite" data-slot="connection-result" className={cn("text-sm", result?.ok ? "text-success" : "text-destructive")}>
          {result?.message}
        </p>
      </div>
    </SettingsCard>
  );
}

const JIRA_FIELDS: ReadonlyArray<FieldSpec<JiraSettings>> = [
  { name: "baseUrl", label: "Site URL", kind: "text", placeholder: "https://your-company.atlassian.net" },
  { name: "email", label: "Email", kind: "email", placeholder: "you@company.com" },
  { name: "apiToken", label: "API Token", kind: "secret", link: { label: "Create one", href: VENDOR_PAGES.jiraApiTokens } },
  { name: "defaultProjectKey", label: "Default Project Key", kind: "text", placeholder: "e.g. AUTH" },
];

const AZURE_FIELDS: ReadonlyArray<FieldSpec<AzureSettings>> = [
  { name: "organization", label: "Organization", kind: "text", placeholder: "e.g. your-org" },
  { name: "project", label: "Project", kind: "text", placeholder: "e.g. MyProject" },
  {
    name: "personalAccessToken",
    label: "Personal Access Token",
    kind: "secret",
    placeholder: "Needs Work Items (Read) scope",
    link: { label: "Create one", href: VENDOR_PAGES.azureTokens },
  },
];

const GITHUB_FIELDS: ReadonlyArray<FieldSpec<GithubSettings>> = [
  { name: "owner", label: "Owner", kind: "text", placeholder: "e.g. your-org or username" },
  { name: "repo", label: "Repository", kind: "text", placeholder: "e.g. my-app" },
  { name: "token", label: "Personal Access Token", kind: "secret", placeholder: "Needs repo scope", link: { label: "Create one", href: VENDOR_PAGES.githubTokens } },
];

const TRELLO_FIELDS: ReadonlyArray<FieldSpec<TrelloSettings>> = [
  { name: "apiKey", label: "API Key", kind: "text", link: { label: "Get key & token", href: VENDOR_PAGES.trelloKeys } },
  { name: "token", label: "Token", kind: "secret" },
  { name: "boardId", label: "Board ID", kind: "text", placeholder: "From the board's Share > Print/Export URL" },
];

function textsFor<T>(trackerName: string, overrides: Partial<TestTexts<T>> = {}): TestTexts<T> {
  return {
    trackerName,
    success: (displayName) => `Connected to ${displayName}.`,
    webNotOk: `Couldn't connect to ${trackerName}.`,
    desktopUnreachable: () => `Couldn't reach ${trackerName}.`,
    webUnreachable: `Couldn't reach ${trackerName}.`,
    ...overrides,
  };
}

const JIRA_TEXTS = textsFor<JiraSettings>("Jira", {
  success: (displayName) => `Connected as ${displayName}.`,
  desktopUnreachable: (record) => `Couldn't reach ${record.baseUrl}.`,
});
const AZURE_TEXTS = textsFor<AzureSettings>("Azure DevOps");
const GITHUB_TEXTS = textsFor<GithubSettings>("GitHub");
const TRELLO_TEXTS = textsFor<TrelloSettings>("Trello");

const useJiraFailure = () => useTrackerSettingsFailure(jiraSettingsStore);
const useAzureFailure = () => useTrackerSettingsFailure(azureSettingsStore);
const useGithubFailure = () => useTrackerSettingsFailure(githubSettingsStore);
const useTrelloFailure = () => useTrackerSettingsFailure(trelloSettingsStore);

function JiraCard() {
  const { jiraSettings, updateJiraSettings, loaded } = useJiraSettings();
  return (
    <TrackerCard
      id="jira"
      description="Import user stories from a Jira Cloud project into Generate."
      fields={JIRA_FIELDS}
      record={jiraSettings}
      loaded={loaded}
      failure={useJiraFailure()}
      update={updateJiraSettings}
      keepsResult={["defaultProjectKey"]}
      test={jiraTestConnection}
      texts={JIRA_TEXTS}
    />
  );
}

function AzureCard() {
  const { azureSettings, updateAzureSettings, loaded } = useAzureSettings();
  return (
    <TrackerCard
      id="azure"
      description="Import user stories from an Azure Boards project into Generate."
      fields={AZURE_FIELDS}
      record={azureSettings}
      loaded={loaded}
      failure={useAzureFailure()}
      update={updateAzureSettings}
      test={azureTestConnection}
      texts={AZURE_TEXTS}
    />
  );
}

function GithubCard() {
  const { githubSettings, updateGithubSettings, loaded } = useGithubSettings();
  return (
    <TrackerCard
      id="github"
      description="Import open issues from a GitHub repository into Generate."
      fields={GITHUB_FIELDS}
      record={githubSettings}
      loaded={loaded}
      failure={useGithubFailure()}
      update={updateGithubSettings}
      test={githubTestConnection}
      texts={GITHUB_TEXTS}
    />
  );
}

function TrelloCard() {
  const { trelloSettings, updateTrelloSettings, loaded } = useTrelloSettings();
  return (
    <TrackerCard
      id="trello"
      description="Import open cards from a Trello board into Generate."
      fields={TRELLO_FIELDS}
      record={trelloSettings}
      loaded={loaded}
      failure={useTrelloFailure()}
      update={updateTrelloSettings}
      test={trelloTestConnection}
      texts={TRELLO_TEXTS}
    />
  );
}

const CARDS: Record<IntegrationProviderId, ComponentType> = { jira: JiraCard, azure: AzureCard, github: GithubCard, trello: TrelloCard };

function TrackerSelect({ value, onChange }: { value: IntegrationProviderId; onChange(value: IntegrationProviderId): void }) {
  return (
    <Select.Root items={SELECT_ITEMS} value={value} onValueChange={(next) => isTrackerId(next as string) && onChange(next as IntegrationProviderId)}>
      <div className="flex flex-col gap-2">
        <Select.Label className="text-sm font-medium">Provider</Select.Label>
        <Select.Trigger className="flex h-9 w-full max-w-xs items-center justify-between gap-2 rounded-md border border-input bg-background px-3 text-sm outline-none focus-visible:border-ring focus-visible:ring-2 focus-visible:ring-ring/40">
          <Select.Value>
            {(current: IntegrationProviderId) => {
              const tracker = TRACKERS.find((entry) => entry.id === current) ?? TRACKERS[0];
              return (
                <span className="flex items-center gap-2">
                  <tracker.Icon className="size-4" />
                  {tracker.label}
                </span>
              );
            }}
          </Select.Value>
          <Select.Icon>
            <ChevronDownIcon className="size-4 text-muted-foreground" />
          </Select.Icon>
        </Select.Trigger>
      </div>
      <Select.Portal>
        <Select.Positioner sideOffset={4} className="z-50 outline-none">
          <Select.Popup className="min-w-(--anchor-width) rounded-md border border-border bg-popover p-1 text-popover-foreground shadow-md outline-none">
            <Select.List>
              {TRACKERS.map(({ id, label, Icon }) => (
                <Select.Item
                  key={id}
                  value={id}
                  className="flex cursor-default items-center gap-2 rounded-sm py-1.5 pr-8 pl-2 text-sm outline-none select-none data-highlighted:bg-accent data-highlighted:text-accent-foreground"
                >
                  <Icon className="size-4" />
                  <Select.ItemText>{label}</Select.ItemText>
                  <Select.ItemIndicator className="ml-auto">
                    <CheckIcon className="size-4" />
                  </Select.ItemIndicator>
                </Select.Item>
              ))}
            </Select.List>
          </Select.Popup>
        </Select.Positioner>
      </Select.Portal>
    </Select.Root>
  );
}

// The Integrations tab of the Settings page. The first tracker shown is the
// `provider` query parameter when it names one, else Jira; a `provider`
// property given by the page takes the query's place.
export function IntegrationsTab({ provider }: { provider?: string | null }) {
  const params = useSearchParams();
  const requested = provider !== undefined ? provider : params?.get("provider");
  const [chosen, setChosen] = useState<IntegrationProviderId>(isTrackerId(requested) ? requested : "jira");
  // A link to another tracker while the page is open switches to it.
  useEffect(() => {
    if (isTrackerId(requested)) setChosen(requested);
  }, [requested]);
  const Card = CARDS[chosen];
  return (
    <div data-slot="integrations-tab" className="flex flex-col gap-6">
      <TrackerSelect value={chosen} onChange={setChosen} />
      <Card key={chosen} />
    </div>
  );
}
