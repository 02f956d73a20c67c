// The only module that touches the desktop host's bridge object.
import { z } from "zod";
import { asError, schemaIssueText } from "@/lib/error-message";

export interface HostEvent<T = unknown> {
  event: string;
  id: number;
  payload: T;
}

export interface InvokeOptions {
  // Values the command reads beside its bytes (a bytes call has no argument object).
  headers?: Record<string, string>;
}

// Raw bytes go to the host as they are, not as a JSON array of numbers.
export type InvokeBytes = ArrayBuffer | ArrayBufferView;

interface TevarionBridge {
  invoke(cmd: string, args?: unknown, options?: InvokeOptions): Promise<unknown>;
  transformCallback(callback: (message: unknown) => void, once?: boolean): number;
  unregisterCallback(id: number): void;
}

declare global {
  interface Window {
    __TEVARION__?: TevarionBridge;
  }
}

export function isDesktopHost(): boolean {
  return typeof window !== "undefined" && window.__TEVARION__ !== undefined;
}

function bridge(): TevarionBridge {
  const found = typeof window === "undefined" ? undefined : window.__TEVARION__;
  if (!found) throw new Error("The desktop host is not available.");
  return found;
}

function isBytes(value: unknown): value is InvokeBytes {
  return value instanceof ArrayBuffer || ArrayBuffer.isView(value);
}

export interface CallOptions<T> extends InvokeOptions {
  // The shape the reply must have. A reply of another shape fails the call
  // with a text naming the command, rather than breaking a page later.
  reply?: z.ZodType<T>;
}

function checkedReply<T>(cmd: string, reply: unknown, schema: z.ZodType<T>): T {
  const parsed = schema.safeParse(reply);
  if (parsed.success) return parsed.data;
  throw new Error(`The host's reply to ${cmd} is not what was expected: ${schemaIssueText(parsed.error)}`);
}

// With a reply schema the reply is checked and typed; without one it is
// whatever the host sent, for callers that only wait for the call to end.
export function invoke<T>(
  cmd: string,
  args: Record<string, unknown> | InvokeBytes | undefined,
  options: CallOptions<T> & { reply: z.ZodType<T> },
): Promise<T>;
export function invoke(cmd: string, args?: Record<string, unknown> | InvokeBytes, options?: InvokeOptions): Promise<unknown>;
export async function invoke<T>(
  cmd: string,
  args?: Record<string, unknown> | InvokeBytes,
  options: CallOptions<T> = {},
): Promise<T | unknown> {
  // A Blob body hangs the engine's scheme handler, so it never reaches the bridge.
  if (typeof Blob !== "undefined" && args instanceof Blob) throw new TypeError("Send a Blob's bytes as an ArrayBuffer.");
  const payload = isBytes(args) ? args : (args ?? {});
  const { reply: schema, ...bridgeOptions } = options;
  let reply: unknown;
  try {
    const host = bridge();
    reply = await (bridgeOptions.headers ? host.invoke(cmd, payload, bridgeOptions) : host.invoke(cmd, payload));
  } catch (reason) {
    // Callers show the host's failure text, so it becomes an Error's message as it is.
    throw asError(reason);
  }
  return schema ? checkedReply(cmd, reply, schema) : reply;
}

export type Unlisten = () => Promise<void>;

export async function listen<T = unknown>(event: string, handler: (message: HostEvent<T>) => void): Promise<Unlisten> {
  const host = bridge();
  const callbackId = host.transformCallback((message) => handler(message as HostEvent<T>));
  let eventId: number;
  try {
    eventId = await invoke("plugin:event|listen", { event, target: { kind: "Any" }, handler: callbackId }, { reply: z.number() });
  } catch (error) {
    host.unregisterCallback(callbackId);
    throw error;
  }
  let done = false;
  return async () => {
    if (done) return;
    done = true;
    // Drop the callback first so no event lands while the host unsubscribes.
    host.unregisterCallback(callbackId);
    await invoke("plugin:event|unlisten", { event, eventId });
  };
}
