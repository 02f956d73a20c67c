// Small records for tests; each override replaces the field as given.
import type { TestSuite } from "@/lib/generation/types";
import type { ExecutionRun } from "@/lib/types/execution";
import type { EvidenceCase, EvidenceItem } from "@/lib/types/evidence";
import type { KnowledgeArticle, KnowledgeCategory } from "@/lib/types/knowledge";

export function makeSuite(overrides: Partial<TestSuite> = {}): TestSuite {
  return {
    id: "suite-1",
    featureName: "Checkout",
    module: "Payments",
    provider: "anthropic",
    createdAt: "2026-01-01T10:00:00.000Z",
    input: {
      featureName: "Checkout",
      module: "Payments",
      userStory: "",
      acceptanceCriteria: "",
      testingCategories: ["Functional"],
    },
    testCases: [],
    ...overrides,
  };
}

export function makeRun(overrides: Partial<ExecutionRun> = {}): ExecutionRun {
  return {
    id: "run-1",
    suiteId: "suite-1",
    name: "Checkout Run 1",
    status: "in_progress",
    environment: "QA",
    buildVersion: "",
    browserDevice: "",
    tester: "Guest",
    tags: [],
    notes: "",
    startedAt: "2026-01-01T10:00:00.000Z",
    completedAt: null,
    results: {},
    archivedAt: null,
    deletedAt: null,
    ...overrides,
  };
}

export function makeEvidenceCase(overrides: Partial<EvidenceCase> = {}): EvidenceCase {
  return {
    id: "case-1",
    name: "Login bug",
    notes: "",
    pinned: false,
    createdAt: "2026-01-01T10:00:00.000Z",
    updatedAt: "2026-01-01T10:00:00.000Z",
    deletedAt: null,
    ...overrides,
  };
}

export function makeEvidenceItem(overrides: Partial<EvidenceItem> = {}): EvidenceItem {
  return {
    id: "item-1",
    caseId: "case-1",
    name: "screen.png",
    kind: "image",
    mimeType: "image/png",
    size: 10,
    width: 1,
    height: 1,
    thumbnailDataUrl: null,
    links: [],
    createdAt: "2026-01-01T10:00:00.000Z",
    ...overrides,
  };
}

export function makeArticle(overrides: Partial<KnowledgeArticle> = {}): KnowledgeArticle {
  return {
    id: "kb-1",
    title: "How to test",
    content: "",
    categoryId: "testing-guides",
    order: 0,
    tags: [],
    author: "You",
    status: "draft",
    pinned: false,
    favorite: false,
    isTemplate: false,
    links: [],
    attachments: [],
    createdAt: "2026-01-01T10:00:00.000Z",
    updatedAt: "2026-01-01T10:00:00.000Z",
    viewedAt: "2026-01-01T10:00:00.000Z",
    deletedAt: null,
    ...overrides,
  };
}

export function makeCategory(overrides: Partial<KnowledgeCategory> = {}): KnowledgeCategory {
  return {
    id: "cat-1",
    name: "Mine",
    icon: "Folder",
    color: "blue",
    builtin: false,
    createdAt: "2026-01-01T10:00:00.000Z",
    deletedAt: null,
    order: 0,
    ...overrides,
  };
}

// A clock that ticks one millisecond per reading, from `start`.
export function tickingClock(start = "2026-02-01T00:00:00.000Z"): () => string {
  let t = Date.parse(start);
  return () => new Date(t++).toISOString();
}
