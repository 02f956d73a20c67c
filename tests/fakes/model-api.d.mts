import type { RecordedCall, RecordedRequest, ScriptedReply, ScriptedServerLike } from "./model-chat.mjs";

export const MODEL_API_PATHS: string[];

export interface ModelApiController {
  auto: boolean;
  queue: unknown[];
  reply(scripted: ScriptedReply): this;
  // The route's answer, wrapped in the member that route replies with.
  answer(path: string, value: unknown, options?: { delayMs?: number }): this;
  // A failure reply; without `error` the body is {}.
  fail(status: number, error?: string, options?: { delayMs?: number }): this;
  calls(): RecordedCall[];
  clear(): void;
}

export interface FakeModelApi extends ModelApiController {
  origin: string;
  requests: RecordedRequest[];
  server: ScriptedServerLike;
  close(): Promise<void>;
}

export function mountModelApi(server: ScriptedServerLike, options?: { auto?: boolean }): ModelApiController;
export function startFakeModelApi(options?: { auto?: boolean }): Promise<FakeModelApi>;
