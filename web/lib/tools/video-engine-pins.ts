// The video engine the compressor downloads: one fixed version of the
// single-threaded FFmpeg core, and the SHA-256 of each of its two files.
//
// The digests were taken from the package as published on the npm registry:
//   npm pack @ffmpeg/core@0.12.10 && tar xzf ffmpeg-core-0.12.10.tgz
//   sha256sum package/dist/umd/ffmpeg-core.js package/dist/umd/ffmpeg-core.wasm
// Changing the version means taking both digests again the same way; a file
// without a digest is never stored or run.
export const ENGINE_VERSION = "0.12.10";

export type EngineFileName = "ffmpeg-core.js" | "ffmpeg-core.wasm";

export type EnginePins = Readonly<Record<EngineFileName, string>>;

export const ENGINE_PINS: EnginePins = {
  "ffmpeg-core.js": "b266ab5b952555881dd6310663986994a182acb2b7ff25cf10a25f7a37ac2b21",
  "ffmpeg-core.wasm": "9f57947a5bd530d8f00c5b3f2cb2a3492faa7e5d823315342d6a8656d0a6b7b7",
};

// 112,059 + 32,232,419 bytes: the two files of that version together.
export const ENGINE_DOWNLOAD_SIZE_BYTES = 32_344_478;
