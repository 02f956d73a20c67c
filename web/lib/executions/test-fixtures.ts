// Small run fixtures for the execution tests.
import type { ExecutionResult, TestCaseExecution } from "@/lib/types/execution";

export function entry(testCaseId: string, result: ExecutionResult, executedAt: string | null = "2026-01-01T10:00:00.000Z"): TestCaseExecution {
  return { testCaseId, result, actualResult: "", defectRef: "", notes: "", stepResults: [], evidenceIds: [], executedAt };
}

// { "TC-001": "pass", ... } as stored results.
export function results(byId: Record<string, ExecutionResult>, executedAt?: string | null): Record<string, TestCaseExecution> {
  return Object.fromEntries(Object.entries(byId).map(([id, result]) => [id, entry(id, result, executedAt)]));
}
