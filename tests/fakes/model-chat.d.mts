export type ModelVendor = "anthropic" | "openai" | "gemini" | "ollama";
export const MODEL_VENDORS: ModelVendor[];

import type { RecordedRequest, ScriptedReply as ServerReply, ScriptedServer } from "./scripted-server.mjs";

export type { RecordedRequest };

// Queued model replies may also wait before they answer.
export interface ScriptedReply extends ServerReply {
  delayMs?: number;
}

export type ScriptedServerLike = ScriptedServer;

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
