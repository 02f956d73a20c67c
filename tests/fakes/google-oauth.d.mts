import type { ScriptedServer } from "./scripted-server.mjs";

export interface FakeGoogleOAuth extends ScriptedServer {
  code: string;
  accessToken: string;
  profile: Record<string, unknown>;
}

export function startFakeGoogleOAuth(options?: {
  code?: string;
  accessToken?: string;
  profile?: Record<string, unknown>;
}): Promise<FakeGoogleOAuth>;
