import { z } from "zod";
import { invoke, isDesktopHost } from "./bridge";

export const proxyResponseSchema = z.object({ status: z.number().int(), body: z.string() });
export type ProxyResponse = z.infer<typeof proxyResponseSchema>;
const PROXIED = { reply: proxyResponseSchema };

export interface NativeRequestInit {
  method?: string;
  headers?: HeadersInit;
  body?: BodyInit | null;
}

// These statuses may not carry a body in a fetch Response.
const NULL_BODY_STATUSES = new Set([204, 205, 304]);

// A fetch Response cannot carry a status outside 200 to 599.
function toResponse({ status, body }: ProxyResponse): Response {
  if (status < 200 || status > 599) throw new Error(`Unexpected HTTP status ${status}`);
  return new Response(NULL_BODY_STATUSES.has(status) ? null : body, { status });
}

// Through a Headers object, so repeated names arrive joined by ", "; names are
// lower-cased here too, since not every engine's Headers does it.
function plainHeaders(headers?: HeadersInit): Record<string, string> {
  const out: Record<string, string> = {};
  new Headers(headers).forEach((value, name) => {
    out[name.toLowerCase()] = value;
  });
  return out;
}

export async function nativeFetch(url: string, init?: NativeRequestInit): Promise<Response> {
  if (!isDesktopHost()) return fetch(url, init);
  const args: Record<string, unknown> = {
    url,
    method: init?.method ?? "GET",
    headers: plainHeaders(init?.headers),
  };
  // Only a text body crosses the bridge; the tracker clients send nothing else.
  if (typeof init?.body === "string") args.body = init.body;
  return toResponse(await invoke("native_http_request", args, PROXIED));
}

function withContentType(headers: Record<string, string>, contentType: string): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [name, value] of Object.entries(headers)) {
    if (name.toLowerCase() !== "content-type") out[name] = value;
  }
  out["Content-Type"] = contentType;
  return out;
}

export async function nativeBinaryUpload(
  url: string,
  method: string,
  headers: Record<string, string>,
  bytes: ArrayBuffer,
  contentType: string,
): Promise<Response> {
  const sent = withContentType(headers, contentType);
  if (!isDesktopHost()) return fetch(url, { method, headers: sent, body: bytes });
  return toResponse(
    await invoke("native_binary_upload", { url, method, headers: sent, bodyBase64: toBase64(bytes) }, PROXIED),
  );
}

export async function nativeMultipartUpload(
  url: string,
  headers: Record<string, string>,
  fieldName: string,
  fileName: string,
  mimeType: string,
  bytes: ArrayBuffer,
): Promise<Response> {
  if (!isDesktopHost()) {
    const form = new FormData();
    form.append(fieldName, new Blob([bytes], { type: mimeType }), fileName);
    return fetch(url, { method: "POST", headers, body: form });
  }
  return toResponse(
    await invoke(
      "native_multipart_upload",
      { url, headers, fieldName, fileName, mimeType, fileBase64: toBase64(bytes) },
      PROXIED,
    ),
  );
}

const SLICE = 32768;

export function toBase64(bytes: ArrayBuffer | ArrayBufferView): string {
  const view =
    bytes instanceof ArrayBuffer ? new Uint8Array(bytes) : new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let binary = "";
  for (let start = 0; start < view.length; start += SLICE) {
    binary += String.fromCharCode(...view.subarray(start, start + SLICE));
  }
  return btoa(binary);
}
