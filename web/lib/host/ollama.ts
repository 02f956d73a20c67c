import { z } from "zod";
import { errorMessage } from "@/lib/error-message";
import { raceAbort, abortError } from "./abort";
import { invoke, isDesktopHost } from "./bridge";

// The host's text for a POST that Ollama answered outside 200-299: the
// status text, then Ollama's whole body. Only error statuses: a Response
// cannot carry a body with every other code.
const POST_STATUS_FAILURE = /^Ollama request failed \(([45]\d\d) [^)]*\): ([\s\S]*)$/;

// The host answers the body text or fails with one text; both become an
// ordinary response so callers only look at `ok`. A POST's status failure
// gives back Ollama's own status and body, as web mode sees them, so the
// caller can tell a missing model from any other failure.
async function viaHost(command: string, args: Record<string, unknown>): Promise<Response> {
  try {
    return new Response(await invoke(command, args, { reply: z.string() }), { status: 200 });
  } catch (reason) {
    const text = errorMessage(reason);
    const answered = command === "ollama_post" ? POST_STATUS_FAILURE.exec(text) : null;
    if (answered) return new Response(answered[2], { status: Number(answered[1]) });
    return new Response(text, { status: 502 });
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
