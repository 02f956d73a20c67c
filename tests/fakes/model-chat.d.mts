export type ModelVendor = "anthropic" | "openai" | "gemini" | "ollama";
export const MODEL_VENDORS: ModelVendor[];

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
  delayMs?: number;
}

export interface ScriptedServerLike {
  origin: string;
  requests: RecordedRequest[];
  reply(method: string, path: string, reply: ScriptedReply | ((request: RecordedRequest) => ScriptedReply | Promise<ScriptedReply>)): void;
  reset(): void;
  close(): Promise<void>;
}

export interface RecordedCall extends RecordedRequest {
  // The request body parsed as JSON ({} when it was not JSON).
  json: any;
}

export interface ReplyQueue {
  auto: boolean;
  queue: unknown[];
  reply(scripted: ScriptedReply): this;
  calls(): RecordedCall[];
  clear(): void;
}

export interface ModelChatController extends ReplyQueue {
  vendor: ModelVendor;
  paths: string[];
  answer(value: unknown, options?: { truncated?: boolean; delayMs?: number }): this;
}

export interface FakeModelChat extends ModelChatController {
  origin: string;
  requests: RecordedRequest[];
  server: ScriptedServerLike;
  close(): Promise<void>;
}

export interface FakeAnalysisOptions {
  featureName?: string;
  module?: string;
  categories?: string[];
  criteria?: string[];
  existingTitles?: string[];
  casesPerCategory?: number;
  firstId?: number;
}

export function fakeAnalysis(options?: FakeAnalysisOptions): any;
export function analysisRequestOf(prompt: string): Required<Pick<FakeAnalysisOptions, "featureName" | "module" | "categories" | "criteria" | "existingTitles">>;
export function taskOfSchema(schema: unknown): "analysis" | "review" | "bug" | "summary" | "unknown";
export function autoAnswer(task: string, prompt: string): unknown;
export function createReplyQueue(server: ScriptedServerLike, paths: string[]): ReplyQueue;
export function mountModelChat(
  server: ScriptedServerLike,
  vendor: ModelVendor,
  options?: { auto?: boolean; geminiModels?: string[] },
): ModelChatController;
export function startFakeModelChat(vendor: ModelVendor, options?: { auto?: boolean; geminiModels?: string[] }): Promise<FakeModelChat>;
