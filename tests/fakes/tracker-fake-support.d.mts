import type { RecordedRequest, ScriptedReply, ScriptedServer } from "./scripted-server.mjs";

export type { RecordedRequest, ScriptedReply };
export type FakeServer = ScriptedServer;

export interface MultipartPart {
  name: string;
  fileName?: string;
  contentType?: string;
  content: string;
}

export function basic(user: string, secret: string): string;
export function parseMultipart(request: RecordedRequest): MultipartPart[];
export function json(status: number, value: unknown): ScriptedReply;
