import { z } from "zod";
import type { TestSuite } from "@/lib/generation/types";
import type {
  AppSettings,
  AzureSettings,
  GithubSettings,
  JiraSettings,
  TrelloSettings,
} from "@/lib/settings/settings";
import type { ExecutionRun, ExecutionRunSummary } from "@/lib/types/execution";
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

// What lists of suites show and count: a suite without the body of its
// cases, so a thousand of them read in a few milliseconds.
export interface TestCaseHeading {
  id: string;
  title: string;
}
export interface TestSuiteSummary {
  id: string;
  featureName: string;
  module?: string;
  createdAt: string;
  deletedAt?: string | null;
  analyzed: boolean;
  testCases: TestCaseHeading[];
}

export function summarizeSuite(suite: TestSuite): TestSuiteSummary {
  return {
    id: suite.id,
    featureName: suite.featureName,
    module: suite.module,
    createdAt: suite.createdAt,
    deletedAt: suite.deletedAt ?? null,
    analyzed: Boolean(suite.analysis),
    testCases: suite.testCases.map((testCase) => ({ id: testCase.id, title: testCase.title })),
  };
}

// What the pure list and count functions read of a suite; whole suites and
// summaries both have it.
export interface SuiteHeadings {
  id: string;
  featureName: string;
  module?: string;
  testCases: readonly TestCaseHeading[];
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
  // Newest first, as listTestSuites; a row that listTestSuites would refuse
  // fails this read too.
  listTestSuiteSummaries(): Promise<TestSuiteSummary[]>;
  // The stored record, or undefined when the user has no suite of that id.
  getTestSuite(id: string): Promise<TestSuite | undefined>;
  saveTestSuite(suite: TestSuite): Promise<void>;
  updateTestSuite(id: string, change: (suite: TestSuite) => TestSuite): Promise<TestSuite | undefined>;
  removeTestSuite(id: string): Promise<void>;
  listActivity(): Promise<ActivityLog>;
  logActivity(message: string, suiteId?: string, id?: string): Promise<void>;
  clearActivity(): Promise<void>;
  listExecutionRuns(suiteId?: string): Promise<ExecutionRun[]>;
  // Every run as listExecutionRuns reads them, completed, each result cut to
  // its result and time; a row that listExecutionRuns would refuse fails
  // this read too.
  listExecutionRunSummaries(): Promise<ExecutionRunSummary[]>;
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
