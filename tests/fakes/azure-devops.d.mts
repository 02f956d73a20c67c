import type { FakeServer } from "./tracker-fake-support.mjs";

export interface FakeAzureDevOps extends FakeServer {
  state: { workItems: Array<{ id: number; fields: Record<string, unknown> }> };
  created: Array<{ id: number; operations: unknown[] }>;
  uploads: Array<{ id: string; fileName?: string; contentType?: string; content: string }>;
  links: Array<{ id: number; operations: unknown[] }>;
}

export function startFakeAzureDevOps(options?: {
  organization?: string;
  project?: string;
  personalAccessToken?: string;
  workItems?: Array<{ id: number; fields: Record<string, unknown> }>;
}): Promise<FakeAzureDevOps>;
