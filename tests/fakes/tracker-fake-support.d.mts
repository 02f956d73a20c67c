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
  body?: string;
  headers?: Record<string, string>;
}

export interface FakeServer {
  origin: string;
  requests: RecordedRequest[];
  reply(method: string, path: string, reply: ScriptedReply | ((request: RecordedRequest) => ScriptedReply | Promise<ScriptedReply>)): void;
  reset(): void;
  close(): Promise<void>;
}

export interface MultipartPart {
  name: string;
  fileName?: string;
  contentType?: string;
  content: string;
}

export function basic(user: string, secret: string): string;
export function parseMultipart(request: RecordedRequest): MultipartPart[];
export function json(status: number, value: unknown): ScriptedReply;
