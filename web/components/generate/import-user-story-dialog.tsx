"use client";

import { Loader2Icon, SearchIcon } from "lucide-react";
import { useRouter } from "next/navigation";
import { useEffect, useState, type ComponentType, type FormEvent } from "react";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { Input } from "@/components/ui/input";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "@/components/ui/tabs";
import { getApiBaseUrl } from "@/lib/api-base-url";
import { isDesktopHost } from "@/lib/host/bridge";
import {
  TRACKER_REQUIRED_FIELDS,
  type AzureSettings,
  type GithubSettings,
  type JiraSettings,
  type TrelloSettings,
} from "@/lib/settings/settings";
import { getCurrentUserKey } from "@/lib/stores/session-store";
import {
  AzureDevOpsIcon,
  azureSearchWorkItems,
  GitHubIcon,
  githubSearchWorkItems,
  IntegrationApiError,
  JiraIcon,
  jiraSearchWorkItems,
  TrelloIcon,
  trelloSearchWorkItems,
  useAzureSettings,
  useGithubSettings,
  useJiraSettings,
  useTrelloSettings,
  type IntegrationProviderId,
  type WorkItem,
} from "@/lib/trackers";

export const TRACKER_NAMES: Readonly<Record<IntegrationProviderId, string>> = {
  jira: "Jira",
  azure: "Azure DevOps",
  github: "GitHub",
  trello: "Trello",
};

const TRACKER_ICONS: Readonly<Record<IntegrationProviderId, ComponentType<{ className?: string }>>> = {
  jira: JiraIcon,
  azure: AzureDevOpsIcon,
  github: GitHubIcon,
  trello: TrelloIcon,
};

const TRACKERS: readonly IntegrationProviderId[] = ["jira", "azure", "github", "trello"];

// The Jira search as the user last submitted it; empty parts are left out.
export interface AppliedSearch {
  project?: string;
  keyword?: string;
}

type TrackerSettings = {
  jira: JiraSettings;
  azure: AzureSettings;
  github: GithubSettings;
  trello: TrelloSettings;
};

export function isTrackerConnected<K extends IntegrationProviderId>(tracker: K, settings: TrackerSettings[K]): boolean {
  const record = settings as Readonly<Record<string, string>>;
  return TRACKER_REQUIRED_FIELDS[tracker].every((field: string) => (record[field] ?? "") !== "");
}

// Where "No stories found" says it looked.
export function projectLabel<K extends IntegrationProviderId>(
  tracker: K,
  settings: TrackerSettings[K],
  search: AppliedSearch,
): string {
  if (tracker === "jira") return search.project ?? (settings as JiraSettings).defaultProjectKey;
  if (tracker === "azure") return (settings as AzureSettings).project;
  if (tracker === "github") {
    const { owner, repo } = settings as GithubSettings;
    return `${owner}/${repo}`;
  }
  return "";
}

export function emptyResultText(label: string, keyword: string | undefined): string {
  return `No stories found${label ? ` in ${label}` : ""}${keyword ? ` matching "${keyword}"` : ""}.`;
}

async function searchOnDesktop<K extends IntegrationProviderId>(
  tracker: K,
  settings: TrackerSettings[K],
  search: AppliedSearch,
): Promise<WorkItem[]> {
  switch (tracker) {
    case "jira":
      return jiraSearchWorkItems(settings as JiraSettings, search.project, search.keyword);
    case "azure":
      return azureSearchWorkItems(settings as AzureSettings);
    case "github":
      return githubSearchWorkItems(settings as GithubSettings);
    default:
      return trelloSearchWorkItems(settings as TrelloSettings);
  }
}

// Web mode asks the server, which holds the tracker settings of the user.
async function searchOnServer(tracker: IntegrationProviderId, search: AppliedSearch, signal: AbortSignal): Promise<WorkItem[]> {
  const query = new URLSearchParams();
  if (search.project) query.set("projectKey", search.project);
  if (search.keyword) query.set("q", search.keyword);
  const suffix = query.size > 0 ? `?${query}` : "";
  const response = await fetch(`${getApiBaseUrl()}/api/${tracker}/work-items${suffix}`, {
    headers: { "x-user-email": getCurrentUserKey() },
    signal,
  });
  let body: unknown = null;
  try {
    body = await response.json();
  } catch {
    // No JSON: the generic texts below apply.
  }
  const fallback = `Couldn't load ${TRACKER_NAMES[tracker]} work items.`;
  if (!response.ok) {
    const message = (body as { message?: unknown } | null)?.message;
    throw new IntegrationApiError(typeof message === "string" && message !== "" ? message : fallback, response.status);
  }
  if (!Array.isArray(body)) throw new IntegrationApiError(fallback, response.status);
  return body as WorkItem[];
}

export async function loadWorkItems<K extends IntegrationProviderId>(
  tracker: K,
  settings: TrackerSettings[K],
  search: AppliedSearch,
  signal: AbortSignal,
): Promise<WorkItem[]> {
  try {
    return isDesktopHost() ? await searchOnDesktop(tracker, settings, search) : await searchOnServer(tracker, search, signal);
  } catch (error) {
    if (error instanceof IntegrationApiError) throw error;
    throw new Error(`Couldn't reach ${TRACKER_NAMES[tracker]}.`);
  }
}

type ListState = { status: "loading" } | { status: "error"; message: string } | { status: "done"; items: WorkItem[] };

function StoryList<K extends IntegrationProviderId>({
  tracker,
  settings,
  search,
  onChoose,
}: {
  tracker: K;
  settings: TrackerSettings[K];
  search: AppliedSearch;
  onChoose: (item: WorkItem) => void;
}) {
  const [state, setState] = useState<ListState>({ status: "loading" });
  useEffect(() => {
    const controller = new AbortController();
    // Deferred, so a burst of changes (opening, a settings load) makes one request.
    const timer = setTimeout(() => {
      setState({ status: "loading" });
      loadWorkItems(tracker, settings, search, controller.signal).then(
        (items) => {
          if (!controller.signal.aborted) setState({ status: "done", items });
        },
        (error: unknown) => {
          if (!controller.signal.aborted) setState({ status: "error", message: (error as Error).message });
        },
      );
    }, 0);
    return () => {
      clearTimeout(timer);
      controller.abort();
    };
  }, [tracker, settings, search]);

  const name = TRACKER_NAMES[tracker];
  if (state.status === "loading") {
    return (
      <p className="flex items-center gap-2 py-6 text-sm text-muted-foreground">
        <Loader2Icon aria-hidden className="size-4 animate-spin" />
        {`Loading ${name} work items...`}
      </p>
    );
  }
  if (state.status === "error") {
    return (
      <p role="alert" className="py-6 text-sm text-destructive">
        {state.message}
      </p>
    );
  }
  if (state.items.length === 0) {
    return (
      <p className="py-6 text-sm text-muted-foreground">
        {emptyResultText(projectLabel(tracker, settings, search), search.keyword)}
      </p>
    );
  }
  return (
    <ul aria-label={`${name} stories`} className="flex max-h-80 flex-col divide-y divide-border overflow-y-auto rounded-md border border-border">
      {state.items.map((item) => (
        <li key={`${item.source}:${item.key}`} className="flex items-center gap-3 px-3 py-2">
          <div className="min-w-0 flex-1">
            <p className="text-xs text-muted-foreground">{`${item.key} · ${item.status}`}</p>
            <p className="truncate text-sm font-medium" title={item.summary}>
              {item.summary}
            </p>
          </div>
          <Button size="sm" variant="outline" onClick={() => onChoose(item)}>
            Use this story
          </Button>
        </li>
      ))}
    </ul>
  );
}

function NotConnected({ tracker, onGoToSettings }: { tracker: IntegrationProviderId; onGoToSettings: () => void }) {
  return (
    <div className="flex flex-col items-start gap-3 py-6">
      <p className="text-sm text-muted-foreground">{`Connect your ${TRACKER_NAMES[tracker]} account first.`}</p>
      <Button variant="outline" size="sm" onClick={onGoToSettings}>
        Go to Settings
      </Button>
    </div>
  );
}

const JIRA_HELP =
  "Shows up to 50 most recently updated stories. Search by keyword, or paste an issue key (e.g. KAN-1) to jump straight to it, regardless of issue type.";

const NO_SEARCH: AppliedSearch = Object.freeze({});

export function ImportUserStoryDialog({
  open,
  onOpenChange,
  onChoose,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onChoose: (item: WorkItem) => void;
}) {
  const router = useRouter();
  const { jiraSettings, loaded: jiraLoaded } = useJiraSettings();
  const { azureSettings, loaded: azureLoaded } = useAzureSettings();
  const { githubSettings, loaded: githubLoaded } = useGithubSettings();
  const { trelloSettings, loaded: trelloLoaded } = useTrelloSettings();
  // The chosen tab outlives the dialog's openings while the page is open.
  const [tab, setTab] = useState<IntegrationProviderId>("jira");
  const [project, setProject] = useState("");
  const [keyword, setKeyword] = useState("");
  const [search, setSearch] = useState<AppliedSearch>(NO_SEARCH);

  // Every opening starts the Jira search afresh from the default project.
  const defaultProject = jiraSettings.defaultProjectKey;
  useEffect(() => {
    if (!open) return;
    setProject(defaultProject);
    setKeyword("");
    setSearch(NO_SEARCH);
  }, [open, defaultProject]);

  function submitSearch(event: FormEvent) {
    event.preventDefault();
    const next: AppliedSearch = {};
    if (project.trim()) next.project = project.trim();
    if (keyword.trim()) next.keyword = keyword.trim();
    setSearch(next);
  }

  function goToSettings(tracker: IntegrationProviderId) {
    onOpenChange(false);
    router.push(`/settings?tab=integrations&provider=${tracker}`);
  }

  const trackers = {
    jira: { settings: jiraSettings, loaded: jiraLoaded },
    azure: { settings: azureSettings, loaded: azureLoaded },
    github: { settings: githubSettings, loaded: githubLoaded },
    trello: { settings: trelloSettings, loaded: trelloLoaded },
  };

  function panel(tracker: IntegrationProviderId) {
    const { settings, loaded } = trackers[tracker];
    if (!loaded) return null;
    if (!isTrackerConnected(tracker, settings)) {
      return <NotConnected tracker={tracker} onGoToSettings={() => goToSettings(tracker)} />;
    }
    return (
      <div className="flex flex-col gap-3">
        {tracker === "jira" && (
          <form onSubmit={submitSearch} className="flex flex-col gap-2">
            <div className="flex gap-2">
              <Input
                aria-label="Project"
                placeholder="Project"
                value={project}
                onChange={(event) => setProject(event.target.value)}
                className="w-28"
              />
              <Input
                aria-label="Keyword or issue key"
                placeholder="Keyword or issue key"
                value={keyword}
                onChange={(event) => setKeyword(event.target.value)}
              />
              <Button type="submit" variant="outline">
                <SearchIcon />
                Search
              </Button>
            </div>
            <p className="text-xs text-muted-foreground">{JIRA_HELP}</p>
          </form>
        )}
        {open && tab === tracker && (
          <StoryList tracker={tracker} settings={settings} search={tracker === "jira" ? search : NO_SEARCH} onChoose={onChoose} />
        )}
      </div>
    );
  }

  return (
    <Dialog open={open} onOpenChange={(next) => onOpenChange(next)}>
      <DialogContent className="sm:max-w-2xl">
        <DialogHeader>
          <DialogTitle>Import a User Story</DialogTitle>
          <DialogDescription>
            Pick a story to pre-fill the form. You&apos;ll still be able to review and edit before generating.
          </DialogDescription>
        </DialogHeader>
        <Tabs value={tab} onValueChange={(value) => setTab(value as IntegrationProviderId)}>
          <TabsList className="w-full">
            {TRACKERS.map((tracker) => {
              const Icon = TRACKER_ICONS[tracker];
              return (
                <TabsTrigger key={tracker} value={tracker}>
                  <Icon className="size-4" />
                  {TRACKER_NAMES[tracker]}
                </TabsTrigger>
              );
            })}
          </TabsList>
          {TRACKERS.map((tracker) => (
            <TabsContent key={tracker} value={tracker}>
              {panel(tracker)}
            </TabsContent>
          ))}
        </Tabs>
      </DialogContent>
    </Dialog>
  );
}
