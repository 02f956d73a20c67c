import { z } from "zod";
import { errorMessage } from "@/lib/error-message";
import { raceAbort, abortError } from "./abort";
import { invoke, isDesktopHost } from "./bridge";

// The host answers the body text or fails with one text; both become an
// ordinary response so callers only look at `ok`.
async function viaHost(command: string, args: Record<string, unknown>): Promise<Response> {
  try {
    return new Response(await invoke(command, args, { reply: z.string() }), { status: 200 });
  } catch (reason) {
    return new Response(errorMessage(reason), { status: 502 });
  }
}

// On the desktop the host's own 10 s time-out applies and this never rejects.
export async function ollamaGet(url: string, timeoutMs = 4000): Promise<Response> {
  if (isDesktopHost()) return viaHost("ollama_get", { url });
  return fetch(url, { signal: AbortSignal.timeout(timeoutMs) });
}

export async function ollamaPost(url: string, bodyText: string, signal?: AbortSignal): Promise<Response> {
  if (signal?.aborted) throw abortError(signal);
  if (isDesktopHost()) return raceAbort(viaHost("ollama_post", { url, body: bodyText }), signal);
  try {
    return await fetch(url, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: bodyText,
      signal,
    });
  } catch (error) {
    if (signal?.aborted) throw abortError(signal);
    throw error;
  }
}
