// The only module that touches the desktop host's bridge object.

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

// Callers show the host's failure text to the user, so whatever the bridge
// rejects with becomes an Error carrying exactly that text.
function asError(reason: unknown): Error {
  if (reason instanceof Error) return reason;
  return new Error(typeof reason === "string" ? reason : String(reason));
}

function isBytes(value: unknown): value is InvokeBytes {
  return value instanceof ArrayBuffer || ArrayBuffer.isView(value);
}

export async function invoke<T = unknown>(
  cmd: string,
  args?: Record<string, unknown> | InvokeBytes,
  options?: InvokeOptions,
): Promise<T> {
  // A Blob body hangs the engine's scheme handler, so it never reaches the bridge.
  if (typeof Blob !== "undefined" && args instanceof Blob) throw new TypeError("Send a Blob's bytes as an ArrayBuffer.");
  const payload = isBytes(args) ? args : (args ?? {});
  try {
    const host = bridge();
    return (await (options ? host.invoke(cmd, payload, options) : host.invoke(cmd, payload))) as T;
  } catch (reason) {
    throw asError(reason);
  }
}

export type Unlisten = () => Promise<void>;

export async function listen<T = unknown>(event: string, handler: (message: HostEvent<T>) => void): Promise<Unlisten> {
  const host = bridge();
  const callbackId = host.transformCallback((message) => handler(message as HostEvent<T>));
  let eventId: number;
  try {
    eventId = await invoke<number>("plugin:event|listen", { event, target: { kind: "Any" }, handler: callbackId });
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
