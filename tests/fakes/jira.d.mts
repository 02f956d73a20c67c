import type { FakeServer, MultipartPart } from "./tracker-fake-support.mjs";

export interface FakeJira extends FakeServer {
  state: { issues: unknown[] };
  created: Array<{ key: string; fields: Record<string, unknown> }>;
  attachments: Array<MultipartPart & { key: string }>;
}

export function startFakeJira(options?: { email?: string; apiToken?: string; displayName?: string; issues?: unknown[] }): Promise<FakeJira>;
