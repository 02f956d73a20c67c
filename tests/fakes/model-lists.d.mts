import type { FakeServer } from "./tracker-fake-support.mjs";

export interface FakeModelList<T = string> extends FakeServer {
  models: T[];
}

export type GeminiModel = string | { name: string; methods: string[] };

export function startFakeAnthropicModels(options?: { apiKey?: string; models?: string[] }): Promise<FakeModelList>;
export function startFakeOpenAiModels(options?: { apiKey?: string; models?: string[] }): Promise<FakeModelList>;
export function startFakeGeminiModels(options?: { apiKey?: string; models?: GeminiModel[] }): Promise<FakeModelList<GeminiModel>>;
export function startFakeOllamaTags(options?: { models?: string[] }): Promise<FakeModelList>;
