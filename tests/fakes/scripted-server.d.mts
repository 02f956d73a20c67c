export interface RecordedRequest {
  method: string;
  path: string;
  query: Record<string, string>;
  headers: Record<string, string | undefined>;
  body: string;
}

export interface ScriptedReply {
  status?: number;
  json?: unknown;
  body?: string | Uint8Array;
  headers?: Record<string, string>;
  chunkBytes?: number;
  chunkDelayMs?: number;
}

export interface ScriptedServer {
  origin: string;
  requests: RecordedRequest[];
  reply(method: string, path: string, reply: ScriptedReply | ((request: RecordedRequest) => ScriptedReply | Promise<ScriptedReply>)): void;
  reset(): void;
  close(): Promise<void>;
}

export function startScriptedServer(): Promise<ScriptedServer>;
export const startApiServer: typeof startScriptedServer;
