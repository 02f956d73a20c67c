import { getApiBaseUrl } from "@/lib/api-base-url";
import type { TestSuite } from "@/lib/generation/types";
import {
  DEFAULT_SETTINGS,
  EMPTY_AZURE_SETTINGS,
  EMPTY_GITHUB_SETTINGS,
  EMPTY_JIRA_SETTINGS,
  EMPTY_TRELLO_SETTINGS,
  type AppSettings,
  type AzureSettings,
  type GithubSettings,
  type JiraSettings,
  type TrelloSettings,
} from "@/lib/settings/settings";
import { readStoredRuns } from "@/lib/executions/stored-runs";
import { summarizeRun, type ExecutionRun } from "@/lib/types/execution";
import type { EvidenceCase, EvidenceItem } from "@/lib/types/evidence";
import type { KnowledgeArticle, KnowledgeCategory } from "@/lib/types/knowledge";
import { completeStoredSuite } from "./stored-records";
import { buildActivityEntry, nowIso, summarizeSuite, type ActivityLog, type StorageProvider } from "./types";

export interface HttpStorageDependencies {
  fetch?: typeof fetch;
  baseUrl?: () => string;
  userKey: () => string;
  now?: () => string;
}

// Ids go into the path encoded, so an id can never reach another resource.
const segment = encodeURIComponent;

// The web-mode server decides sorting, retention and partitioning (by the
// user header). A read gives the defaults only when the server says nothing
// is stored (404, or an empty answer); any other failure raises like a
// write, so no page takes it for an empty record and writes over the real one.
export class HttpStorageProvider implements StorageProvider {
  private readonly fetch: typeof fetch;
  private readonly baseUrl: () => string;
  private readonly userKey: () => string;
  private readonly now: () => string;

  constructor(deps: HttpStorageDependencies) {
    this.fetch = deps.fetch ?? ((input, init) => globalThis.fetch(input, init));
    this.baseUrl = deps.baseUrl ?? getApiBaseUrl;
    this.userKey = deps.userKey;
    this.now = deps.now ?? nowIso;
  }

  private send(method: string, path: string, body?: unknown): Promise<Response> {
    return this.fetch(`${this.baseUrl()}/api${path}`, {
      method,
      headers: { "Content-Type": "application/json", "x-user-email": this.userKey() },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
  }

  private async answer<T>(path: string, response: Response): Promise<T | undefined> {
    if (!response.ok) throw new Error(`Request to ${path} failed with ${response.status}`);
    const text = await response.text();
    if (text.trim() === "") return undefined;
    try {
      return (JSON.parse(text) ?? undefined) as T | undefined;
    } catch {
      throw new Error(`Request to ${path} answered something that is not JSON`);
    }
  }

  private async request<T>(method: string, path: string, body?: unknown): Promise<T> {
    return (await this.answer<T>(path, await this.send(method, path, body))) as T;
  }

  private async read<T>(path: string, fallback: T): Promise<T> {
    const response = await this.send("GET", path);
    if (response.status === 404) return fallback;
    return (await this.answer<T>(path, response)) ?? fallback;
  }

  private async write(method: string, path: string, body?: unknown): Promise<void> {
    await this.request(method, path, body);
  }

  getSettings = () => this.read<AppSettings>("/settings", DEFAULT_SETTINGS);
  setSettings = (settings: AppSettings) => this.write("PUT", "/settings", settings);
  getJiraSettings = () => this.read<JiraSettings>("/jira/settings", EMPTY_JIRA_SETTINGS);
  setJiraSettings = (settings: JiraSettings) => this.write("PUT", "/jira/settings", settings);
  getAzureSettings = () => this.read<AzureSettings>("/azure/settings", EMPTY_AZURE_SETTINGS);
  setAzureSettings = (settings: AzureSettings) => this.write("PUT", "/azure/settings", settings);
  getGithubSettings = () => this.read<GithubSettings>("/github/settings", EMPTY_GITHUB_SETTINGS);
  setGithubSettings = (settings: GithubSettings) => this.write("PUT", "/github/settings", settings);
  getTrelloSettings = () => this.read<TrelloSettings>("/trello/settings", EMPTY_TRELLO_SETTINGS);
  setTrelloSettings = (settings: TrelloSettings) => this.write("PUT", "/trello/settings", settings);

  listTestSuites = () => this.read<TestSuite[]>("/test-suites", []);
  // The server keeps no summaries: they are made from the records here.
  listTestSuiteSummaries = async () => (await this.listTestSuites()).map((suite) => summarizeSuite(completeStoredSuite(suite)));
  getTestSuite = (id: string) => this.read<TestSuite | undefined>(`/test-suites/${segment(id)}`, undefined);
  saveTestSuite = (suite: TestSuite) => this.write("POST", "/test-suites", suite);

  async updateTestSuite(id: string, change: (suite: TestSuite) => TestSuite): Promise<TestSuite> {
    const path = `/test-suites/${segment(id)}`;
    const current = await this.request<TestSuite>("GET", path);
    const next = change(current);
    await this.write("PATCH", path, next);
    return next;
  }

  removeTestSuite = (id: string) => this.write("DELETE", `/test-suites/${segment(id)}`);

  listActivity = () => this.read<ActivityLog>("/activity-log", { entries: [], clearedAt: null });
  logActivity = (message: string, suiteId?: string, id?: string) =>
    this.write("POST", "/activity-log", buildActivityEntry(message, this.now(), suiteId, id));
  clearActivity = () => this.write("DELETE", "/activity-log");

  listExecutionRuns = (suiteId?: string) =>
    this.read<ExecutionRun[]>(suiteId === undefined ? "/execution-runs" : `/execution-runs?suiteId=${segment(suiteId)}`, []);
  listExecutionRunSummaries = async () => readStoredRuns(await this.listExecutionRuns()).map(summarizeRun);
  saveExecutionRun = (run: ExecutionRun) => this.write("POST", "/execution-runs", run);
  removeExecutionRun = (id: string) => this.write("DELETE", `/execution-runs/${segment(id)}`);

  listEvidenceCases = () => this.read<EvidenceCase[]>("/evidence-cases", []);
  saveEvidenceCase = (evidenceCase: EvidenceCase) => this.write("POST", "/evidence-cases", evidenceCase);
  removeEvidenceCase = (id: string) => this.write("DELETE", `/evidence-cases/${segment(id)}`);

  listEvidenceItems = () => this.read<EvidenceItem[]>("/evidence", []);
  saveEvidenceItem = (item: EvidenceItem) => this.write("POST", "/evidence", item);
  removeEvidenceItem = (id: string) => this.write("DELETE", `/evidence/${segment(id)}`);

  listKnowledgeArticles = () => this.read<KnowledgeArticle[]>("/knowledge-articles", []);
  saveKnowledgeArticle = (article: KnowledgeArticle) => this.write("POST", "/knowledge-articles", article);
  removeKnowledgeArticle = (id: string) => this.write("DELETE", `/knowledge-articles/${segment(id)}`);

  listKnowledgeCategories = () => this.read<KnowledgeCategory[]>("/knowledge-categories", []);
  saveKnowledgeCategory = (category: KnowledgeCategory) => this.write("POST", "/knowledge-categories", category);
  removeKnowledgeCategory = (id: string) => this.write("DELETE", `/knowledge-categories/${segment(id)}`);

  // An unreachable or unclear answer counts as migrated: no import is tried.
  async isMigrated(): Promise<boolean> {
    try {
      const answer = await this.request<{ migrated?: unknown } | undefined>("GET", "/migration-status");
      return typeof answer?.migrated === "boolean" ? answer.migrated : true;
    } catch {
      return true;
    }
  }

  markMigrated = () => this.write("POST", "/migration-status");
}
