import type { RecordedRequest } from "./scripted-server.mjs";

export type EngineFileName = "ffmpeg-core.js" | "ffmpeg-core.wasm";

export interface EngineFileFault {
  status?: number;
  truncateTo?: number;
  flipByteAt?: number;
  chunkBytes?: number;
  chunkDelayMs?: number;
}

export interface FakeVideoEngineCdn {
  origin: string;
  requests: RecordedRequest[];
  fileRequests(): number;
  breakFile(name: EngineFileName, fault?: EngineFileFault): void;
  serve(path: string, body: Uint8Array | string, type: string): void;
  close(): Promise<void>;
}

export const ENGINE_VERSION: string;
export const ENGINE_FILES: EngineFileName[];
export function enginePath(name: EngineFileName): string;
export function publishedEngineFiles(): Record<EngineFileName, Buffer>;
export function startFakeVideoEngineCdn(options?: { files?: Record<EngineFileName, Uint8Array> }): Promise<FakeVideoEngineCdn>;
