import type { FakeServer } from "./tracker-fake-support.mjs";

export interface FakeGithub extends FakeServer {
  state: { issues: unknown[] };
  created: Array<{ number: number; title?: string; body?: string; labels?: string[] }>;
}

export function startFakeGithub(options?: { owner?: string; repo?: string; token?: string; issues?: unknown[] }): Promise<FakeGithub>;
