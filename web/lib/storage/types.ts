import { z } from "zod";
import type { TestSuite } from "@/lib/generation/types";
import type {
  AppSettings,
  AzureSettings,
  GithubSettings,
  JiraSettings,
  TrelloSettings,
} from "@/lib/settings/settings";
import type { ExecutionRun } from "@/lib/types/execution";
import type { EvidenceCase, EvidenceItem } from "@/lib/types/evidence";
import type { KnowledgeArticle, KnowledgeCategory } from "@/lib/types/knowledge";

export const activityEntrySchema = z.object({
  id: z.string(),
  message: z.string(),
  timestamp: z.string(),
  suiteId: z.string().optional(),
});
export type ActivityEntry = z.infer<typeof activityEntrySchema>;

export interface ActivityLog {
  // Newest first.
  entries: ActivityEntry[];
  clearedAt: string | null;
}

// Every operation works on the current user's records only.
export interface StorageProvider {
  getSettings(): Promise<AppSettings>;
  setSettings(settings: AppSettings): Promise<void>;
  getJiraSettings(): Promise<JiraSettings>;
  setJiraSettings(settings: JiraSettings): Promise<void>;
  getAzureSettings(): Promise<AzureSettings>;
  setAzureSettings(settings: AzureSettings): Promise<void>;
  getGithubSettings(): Promise<GithubSettings>;
  setGithubSettings(settings: GithubSettings): Promise<void>;
  getTrelloSettings(): Promise<TrelloSettings>;
  setTrelloSettings(settings: TrelloSettings): Promise<void>;
  listTestSuites(): Promise<TestSuite[]>;
  saveTestSuite(suite: TestSuite): Promise<void>;
  updateTestSuite(id: string, change: (suite: TestSuite) => TestSuite): Promise<TestSuite | undefined>;
  removeTestSuite(id: string): Promise<void>;
  listActivity(): Promise<ActivityLog>;
  logActivity(message: string, suiteId?: string, id?: string): Promise<void>;
  clearActivity(): Promise<void>;
  listExecutionRuns(suiteId?: string): Promise<ExecutionRun[]>;
  saveExecutionRun(run: ExecutionRun): Promise<void>;
  removeExecutionRun(id: string): Promise<void>;
  listEvidenceCases(): Promise<EvidenceCase[]>;
  saveEvidenceCase(evidenceCase: EvidenceCase): Promise<void>;
  removeEvidenceCase(id: string): Promise<void>;
  listEvidenceItems(): Promise<EvidenceItem[]>;
  saveEvidenceItem(item: EvidenceItem): Promise<void>;
  removeEvidenceItem(id: string): Promise<void>;
  listKnowledgeArticles(): Promise<KnowledgeArticle[]>;
  saveKnowledgeArticle(article: KnowledgeArticle): Promise<void>;
  removeKnowledgeArticle(id: string): Promise<void>;
  listKnowledgeCategories(): Promise<KnowledgeCategory[]>;
  saveKnowledgeCategory(category: KnowledgeCategory): Promise<void>;
  removeKnowledgeCategory(id: string): Promise<void>;
  isMigrated(): Promise<boolean>;
  markMigrated(): Promise<void>;
}

// Whose records are kept when no one is signed in, and the owner of rows
// written before records had one.
export const LOCAL_USER_KEY = "local-guest";

export type TrackerId = "jira" | "azure" | "github" | "trello";

// The entry as both providers build it; the suite id is left out when absent.
export function buildActivityEntry(message: string, timestamp: string, suiteId?: string | null, id?: string): ActivityEntry {
  const entry: ActivityEntry = { id: id ?? crypto.randomUUID(), message, timestamp };
  if (suiteId != null) entry.suiteId = suiteId;
  return entry;
}

export function nowIso(): string {
  return new Date().toISOString();
}
