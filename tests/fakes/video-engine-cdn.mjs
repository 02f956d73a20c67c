// Loopback stand-in of the public package CDN that serves the video engine.
// It serves the engine's two files under the package path, by default the
// real ones of the pinned version (a test-only dependency, never shipped),
// and can break each one: an HTTP status, a truncated body, one flipped byte,
// or slow chunks. `fileRequests()` counts the GETs of engine files.
//
//   const cdn = await startFakeVideoEngineCdn();
//   cdn.breakFile("ffmpeg-core.wasm", { flipByteAt: 1000 });
//   ... cdn.fileRequests() ... await cdn.close();

import { readFileSync } from "node:fs";
import { join } from "node:path";
import { startScriptedServer } from "./scripted-server.mjs";

export const ENGINE_VERSION = "0.12.10";
export const ENGINE_FILES = ["ffmpeg-core.js", "ffmpeg-core.wasm"];
const TYPES = { "ffmpeg-core.js": "text/javascript", "ffmpeg-core.wasm": "application/wasm" };

export const enginePath = (name) => `/@ffmpeg/core@${ENGINE_VERSION}/dist/umd/${name}`;

// The published files, read from the tests' own dependency.
export function publishedEngineFiles() {
  const folder = join(import.meta.dirname, "..", "node_modules", "@ffmpeg", "core", "dist", "umd");
  return Object.fromEntries(ENGINE_FILES.map((name) => [name, readFileSync(join(folder, name))]));
}

export async function startFakeVideoEngineCdn({ files } = {}) {
  const server = await startScriptedServer();
  const served = files ?? publishedEngineFiles();
  const faults = new Map();

  for (const name of ENGINE_FILES) {
    server.reply("GET", enginePath(name), () => {
      const fault = faults.get(name) ?? {};
      if (fault.status) return { status: fault.status, body: "" };
      let body = Buffer.from(served[name]);
      if (fault.truncateTo !== undefined) body = body.subarray(0, fault.truncateTo);
      if (fault.flipByteAt !== undefined) body[fault.flipByteAt] ^= 0xff;
      return { body, headers: { "content-type": TYPES[name] }, chunkBytes: fault.chunkBytes, chunkDelayMs: fault.chunkDelayMs };
    });
  }

  return {
    origin: server.origin,
    requests: server.requests,
    fileRequests: () => server.requests.filter((request) => request.method === "GET" && ENGINE_FILES.some((name) => request.path === enginePath(name))).length,
    // { status } | { truncateTo } | { flipByteAt } | { chunkBytes, chunkDelayMs }; undefined mends the file.
    breakFile(name, fault) {
      if (fault) faults.set(name, fault);
      else faults.delete(name);
    },
    // Any other file, e.g. a clip for the page to fetch.
    serve(path, body, type) {
      server.reply("GET", path, { body, headers: { "content-type": type } });
    },
    close: () => server.close(),
  };
}
