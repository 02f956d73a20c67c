// Test double of the host's bridge object: records every call and answers
// from a per-command script.
import { afterEach } from "vitest";
import type { InvokeOptions } from "./bridge";

// Bytes calls pass an ArrayBuffer or typed array as `args`; their other values
// come in `options.headers`.
type Reply = (args: Record<string, unknown>, options?: InvokeOptions) => unknown;

export interface FakeCall {
  cmd: string;
  args: Record<string, unknown>;
  options?: InvokeOptions;
}

export interface FakeBridge {
  calls: FakeCall[];
  replies: Map<string, Reply>;
  callbacks: Map<number, (message: unknown) => void>;
  emit(callbackId: number, message: unknown): void;
  remove(): void;
}

export function installFakeBridge(replies: Record<string, Reply> = {}): FakeBridge {
  const fake: FakeBridge = {
    calls: [],
    replies: new Map(Object.entries(replies)),
    callbacks: new Map(),
    emit(callbackId, message) {
      fake.callbacks.get(callbackId)?.(message);
    },
    remove() {
      delete (window as { __TEVARION__?: unknown }).__TEVARION__;
    },
  };
  let next = 1;
  window.__TEVARION__ = {
    async invoke(cmd, args, options) {
      const call: FakeCall = { cmd, args: (args ?? {}) as Record<string, unknown> };
      if (options) call.options = options;
      fake.calls.push(call);
      const reply = fake.replies.get(cmd);
      if (!reply) throw new Error(`Command ${cmd} not found`);
      return reply(call.args, options);
    },
    transformCallback(callback) {
      const id = next++;
      fake.callbacks.set(id, callback);
      return id;
    },
    unregisterCallback(id) {
      fake.callbacks.delete(id);
    },
  };
  return fake;
}

// For a test file whose tests each install their own bridge: the installer it
// returns, with the bridge taken away again after every test.
export function fakeBridgePerTest(): (replies?: Record<string, Reply>) => FakeBridge {
  let installed: FakeBridge | undefined;
  afterEach(() => {
    installed?.remove();
    installed = undefined;
  });
  return (replies = {}) => (installed = installFakeBridge(replies));
}
