// @vitest-environment happy-dom
import { act, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ReactNode } from "react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, test, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "@/lib/host/fake-bridge";
import { DEFAULT_SETTINGS, type AppSettings } from "@/lib/settings/settings";
import { resetSettingsStoreForTests, updateSettings } from "@/lib/settings/settings-store";
import { startFakeAnthropicModels } from "../../../tests/fakes/model-lists.mjs";
import { startScriptedServer } from "../../../tests/fakes/scripted-server.mjs";
import { runModelTask } from "@/lib/providers/routing";
import { KANBAN_SUMMARY_TASK } from "@/lib/providers/tasks";
import { ConnectionIndicator } from "./connection-indicator";

const storage = vi.hoisted(() => ({
  stored: null as unknown,
  written: [] as unknown[],
}));
vi.mock("@/lib/stores/storage", () => ({
  getStorageProvider: () => ({
    getSettings: async () => storage.stored,
    setSettings: async (settings: unknown) => void storage.written.push(settings),
  }),
}));
vi.mock("next/link", () => ({
  default: ({ href, children, ...props }: { href: string; children: ReactNode }) => (
    <a href={href} {...props}>
      {children}
    </a>
  ),
}));

function settingsWith(patch: Partial<AppSettings>): AppSettings {
  return { ...DEFAULT_SETTINGS, ...patch };
}

function trigger() {
  return screen.getByRole("button", { name: "Switch AI provider" });
}

let bridge: FakeBridge | undefined;
beforeEach(() => {
  resetSettingsStoreForTests();
  storage.written = [];
});
afterEach(() => {
  bridge?.remove();
  bridge = undefined;
});

describe("with Ollama on the desktop", () => {
  test("an empty host is not configured and sends nothing", async () => {
    bridge = installFakeBridge({ ollama_get: () => "{}" });
    storage.stored = settingsWith({ activeProvider: "ollama", ollama: { host: "", model: "llama3.1" } });
    render(<ConnectionIndicator />);
    await waitFor(() => expect(trigger().textContent).toBe("Ollama · Not configured"));
    expect(bridge.calls).toEqual([]);
  });

  test("checks once, 800 ms after the load, with one slash before api/tags", async () => {
    bridge = installFakeBridge({ ollama_get: () => JSON.stringify({ models: [] }) });
    storage.stored = settingsWith({ activeProvider: "ollama", ollama: { host: "http://127.0.0.1:11434/", model: "llama3.1" } });
    render(<ConnectionIndicator />);
    await waitFor(() => expect(trigger().textContent).toBe("Ollama · Checking..."));
    await new Promise((resolve) => setTimeout(resolve, 500));
    expect(bridge.calls).toEqual([]);
    await waitFor(() => expect(trigger().textContent).toBe("Ollama · Connected"));
    expect(bridge.calls).toEqual([{ cmd: "ollama_get", args: { url: "http://127.0.0.1:11434/api/tags" } }]);
  });

  test("a host failure reads as not connected", async () => {
    bridge = installFakeBridge({ ollama_get: () => Promise.reject(new Error("Couldn't reach Ollama: Connection refused")) });
    storage.stored = settingsWith({ activeProvider: "ollama" });
    render(<ConnectionIndicator />);
    await waitFor(() => expect(trigger().textContent).toBe("Ollama · Not connected"));
  });

  test("a failed model call and the window's return to the front check again at once", async () => {
    let up = true;
    const tags = () => (up ? "{}" : Promise.reject(new Error("Couldn't reach http://h/api/tags: Connection refused")));
    bridge = installFakeBridge({
      ollama_get: tags,
      ollama_post: () => Promise.reject(new Error("Couldn't reach http://h/api/chat: Connection refused")),
    });
    const settings = settingsWith({ activeProvider: "ollama", ollama: { host: "http://h", model: "m" } });
    storage.stored = settings;
    render(<ConnectionIndicator />);
    await waitFor(() => expect(trigger().textContent).toBe("Ollama · Connected"));

    up = false;
    await expect(runModelTask(KANBAN_SUMMARY_TASK, { cards: [] }, settings)).rejects.toThrow("Connection refused");
    await waitFor(() => expect(trigger().textContent).toBe("Ollama · Not connected"), { timeout: 500 });

    up = true;
    act(() => void window.dispatchEvent(new Event("focus")));
    await waitFor(() => expect(trigger().textContent).toBe("Ollama · Connected"), { timeout: 500 });
  });

  test("a burst of edits gives one check, 800 ms after the last", async () => {
    bridge = installFakeBridge({ ollama_get: () => "{}" });
    storage.stored = settingsWith({ activeProvider: "ollama", ollama: { host: "http://h", model: "m" } });
    render(<ConnectionIndicator />);
    await waitFor(() => expect(trigger().textContent).toBe("Ollama · Checking..."));
    for (const host of ["http://h1", "http://h12", "http://h123"]) {
      act(() => updateSettings(settingsWith({ activeProvider: "ollama", ollama: { host, model: "m" } })));
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
    await waitFor(() => expect(trigger().textContent).toBe("Ollama · Connected"));
    expect(bridge.calls.map((call) => call.args.url)).toEqual(["http://h123/api/tags"]);
  });

  test("a slow older check never overwrites a newer one", async () => {
    const answers: Array<(value: unknown) => void> = [];
    const failures: Array<(reason: unknown) => void> = [];
    bridge = installFakeBridge({
      ollama_get: () =>
        new Promise((resolve, reject) => {
          answers.push(resolve);
          failures.push(reject);
        }),
    });
    storage.stored = settingsWith({ activeProvider: "ollama" });
    const user = userEvent.setup();
    render(<ConnectionIndicator />);
    await waitFor(() => expect(answers).toHaveLength(1));
    await user.click(trigger());
    // The first check is still running, so Recheck is disabled; a provider
    // switch back and forth starts a newer check instead.
    act(() => updateSettings(settingsWith({ activeProvider: "ollama", ollama: { host: "http://other", model: "m" } })));
    await waitFor(() => expect(answers).toHaveLength(2), { timeout: 2000 });
    act(() => answers[1]!("{}"));
    await waitFor(() => expect(trigger().textContent).toBe("Ollama · Connected"));
    act(() => failures[0]!(new Error("Couldn't reach Ollama: timed out")));
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(trigger().textContent).toBe("Ollama · Connected");
  });
});

describe("with a cloud provider", () => {
  let anthropic: Awaited<ReturnType<typeof startFakeAnthropicModels>>;
  beforeAll(async () => {
    anthropic = await startFakeAnthropicModels({ apiKey: "sk-ant-good" });
    window.__TEVARION_TEST_VENDOR_URLS__ = { anthropic: anthropic.origin };
  });
  afterAll(async () => {
    delete window.__TEVARION_TEST_VENDOR_URLS__;
    await anthropic.close();
  });

  test.each([
    ["a good key", "sk-ant-good", "Anthropic · Connected"],
    ["a key the vendor refuses with 401", "sk-ant-bad", "Anthropic · Not connected"],
    ["no key, without asking", "", "Anthropic · Not configured"],
  ])("on the desktop, %s", async (_what, apiKey, text) => {
    bridge = installFakeBridge({});
    anthropic.reset();
    anthropic.reply("GET", "/v1/models", (request) =>
      request.headers["x-api-key"] === "sk-ant-good" ? { status: 200, json: { data: [] } } : { status: 401, json: {} },
    );
    storage.stored = settingsWith({ anthropic: { apiKey, model: "claude-opus-4-8" } });
    render(<ConnectionIndicator />);
    await waitFor(() => expect(trigger().textContent).toBe(text), { timeout: 3000 });
    expect(anthropic.requests.filter((request) => request.method === "GET")).toHaveLength(apiKey === "" ? 0 : 1);
  });

  test("an unreachable vendor reads as not connected", async () => {
    bridge = installFakeBridge({});
    window.__TEVARION_TEST_VENDOR_URLS__ = { anthropic: "http://127.0.0.1:9" };
    try {
      storage.stored = settingsWith({ anthropic: { apiKey: "k", model: "m" } });
      render(<ConnectionIndicator />);
      await waitFor(() => expect(trigger().textContent).toBe("Anthropic · Not connected"), { timeout: 3000 });
    } finally {
      window.__TEVARION_TEST_VENDOR_URLS__ = { anthropic: anthropic.origin };
    }
  });

  test.each([
    ["connected true", { status: 200, json: { connected: true } }, "Gemini · Connected"],
    ["connected false", { status: 200, json: { connected: false } }, "Gemini · Not connected"],
    ["a 401", { status: 401, json: { connected: true } }, "Gemini · Not connected"],
  ])("in web mode the server's status with %s", async (_what, reply, text) => {
    const api = await startScriptedServer();
    vi.stubEnv("NEXT_PUBLIC_API_BASE_URL", api.origin);
    try {
      api.reply("POST", "/api/provider-status", reply);
      storage.stored = settingsWith({ activeProvider: "gemini", gemini: { apiKey: "g-key", model: "gemini-2.0-flash" } });
      render(<ConnectionIndicator />);
      await waitFor(() => expect(trigger().textContent).toBe(text), { timeout: 3000 });
      const post = api.requests.find((request) => request.method === "POST")!;
      expect(JSON.parse(post.body)).toEqual({ provider: "gemini" });
      expect(post.headers["x-api-key"]).toBe("g-key");
    } finally {
      vi.unstubAllEnvs();
      await api.close();
    }
  });
});

describe("the menu", () => {
  test("before the stored record has loaded, no provider can be chosen, so the defaults are never stored over it", async () => {
    storage.stored = new Promise(() => {});
    const user = userEvent.setup();
    render(<ConnectionIndicator />);
    await user.click(trigger());
    const ollama = screen.getByRole("menuitem", { name: /Ollama/ });
    expect(ollama.getAttribute("aria-disabled")).toBe("true");
    await user.click(ollama);
    expect(storage.written).toEqual([]);
  });

  test("lists the providers, switches the active one and links to the settings", async () => {
    bridge = installFakeBridge({ ollama_get: () => "{}" });
    storage.stored = settingsWith({ openai: { apiKey: "sk-1", model: "" }, ollama: { host: "http://h", model: "qwen" } });
    const user = userEvent.setup();
    render(<ConnectionIndicator />);
    await waitFor(() => expect(trigger().textContent).toBe("Anthropic · Not configured"));
    await user.click(trigger());
    const items = screen.getAllByRole("menuitem").map((item) => item.textContent);
    expect(items).toEqual([
      "AnthropicNot configured",
      "OpenAIConfigured",
      "GeminiNot configured",
      "Ollamaqwen",
      "Manage in Settings",
    ]);
    expect(screen.getByRole("menuitem", { name: "Manage in Settings" }).getAttribute("href")).toBe("/settings?tab=ai-models");
    await user.click(screen.getByRole("menuitem", { name: /Ollama/ }));
    expect(storage.written.at(-1)).toMatchObject({ activeProvider: "ollama" });
    await waitFor(() => expect(trigger().textContent).toBe("Ollama · Connected"));
    await user.click(trigger());
    expect(screen.getByText(/^Last checked /)).toBeTruthy();
    expect(screen.getByText("Using Ollama")).toBeTruthy();
  });
});
