// @vitest-environment happy-dom
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ReactNode } from "react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, test, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "@/lib/host/fake-bridge";
import { DEFAULT_SETTINGS, type AppSettings } from "@/lib/settings/settings";
import { getSettingsSnapshot, resetSettingsStoreForTests } from "@/lib/settings/settings-store";
import { startFakeOpenAiModels } from "../../../tests/fakes/model-lists.mjs";
import { clearSession, localSession, writeSession } from "@/lib/stores/session-store";
import { KEY_STORAGE_NOTE_DESKTOP, KEY_STORAGE_NOTE_WEB } from "./ai-models-tab";
import { initialsOf } from "./general-tab";
import { SettingsView } from "./settings-view";
import { systemInfoFrom, systemInfoText } from "./system-info";

const page = vi.hoisted(() => ({ query: new URLSearchParams() }));
vi.mock("next/navigation", () => ({
  useSearchParams: () => page.query,
  usePathname: () => "/settings",
  useRouter: () => ({ push: vi.fn(), replace: vi.fn(), back: vi.fn(), forward: vi.fn() }),
}));
vi.mock("next/link", () => ({
  default: ({ href, children, ...props }: { href: string; children: ReactNode }) => (
    <a href={href} {...props}>
      {children}
    </a>
  ),
}));

const storage = vi.hoisted(() => ({ stored: null as unknown, written: [] as AppSettings[], hold: false, failReads: 0 }));
vi.mock("@/lib/stores/storage", () => ({
  getStorageProvider: () => ({
    getSettings: () =>
      storage.hold
        ? new Promise(() => {})
        : storage.failReads-- > 0
          ? Promise.reject(new Error("Request to /settings failed with 500"))
          : Promise.resolve(storage.stored),
    setSettings: async (settings: AppSettings) => void storage.written.push(settings),
  }),
}));

function open(query: string, stored: AppSettings = DEFAULT_SETTINGS) {
  page.query = new URLSearchParams(query);
  storage.stored = stored;
  return render(<SettingsView />);
}

function selectedTab() {
  return screen.getAllByRole("tab").find((tab) => tab.getAttribute("aria-selected") === "true")?.textContent;
}

let bridge: FakeBridge | undefined;
beforeEach(() => {
  resetSettingsStoreForTests();
  storage.written = [];
  storage.hold = false;
  storage.failReads = 0;
});
afterEach(() => {
  bridge?.remove();
  bridge = undefined;
});

describe("tabs", () => {
  // Without a local model server the AI Models tab's detection just fails.
  beforeEach(() => {
    bridge = installFakeBridge({ ollama_get: () => Promise.reject(new Error("Couldn't reach Ollama: refused")) });
  });

  test("nothing shows before the settings have loaded", () => {
    storage.hold = true;
    const { container } = open("tab=about");
    expect(container.textContent).toBe("");
  });

  test("a failed read shows the failure in place of the tabs; Retry shows the stored record", async () => {
    storage.failReads = 1;
    open("tab=ai-models", { ...DEFAULT_SETTINGS, activeProvider: "gemini" });
    const alert = await screen.findByRole("alert");
    expect(alert.textContent).toContain("Couldn't load your settings.");
    expect(alert.textContent).toContain("Request to /settings failed with 500");
    expect(screen.queryAllByRole("tab")).toEqual([]);
    fireEvent.click(screen.getByRole("button", { name: "Retry" }));
    await waitFor(() => expect(selectedTab()).toBe("AI Models"));
    expect(getSettingsSnapshot()?.activeProvider).toBe("gemini");
    expect(storage.written).toEqual([]);
  });

  test.each([
    ["", "General"],
    ["tab=ai-models", "AI Models"],
    ["tab=appearance", "Theme"],
    ["tab=about", "About"],
    ["tab=integrations&provider=trello", "Integrations"],
    ["tab=nonsense", "General"],
  ])("the query %j opens %s", async (query, label) => {
    open(query);
    await waitFor(() => expect(screen.getByRole("heading", { name: "Settings" })).toBeTruthy());
    expect(screen.getAllByRole("tab").map((tab) => tab.textContent)).toEqual([
      "General",
      "Theme",
      "AI Models",
      "Integrations",
      "Shortcuts",
      "Updates",
      "About",
    ]);
    expect(selectedTab()).toBe(label);
  });

  test("the Integrations tab opens on the tracker the query names", async () => {
    open("tab=integrations&provider=trello");
    expect(await screen.findByText("Import open cards from a Trello board into Generate.")).toBeTruthy();
  });

  test("the shortcuts and the version are listed", async () => {
    const user = userEvent.setup();
    open("tab=shortcuts");
    await screen.findByText("Submit the current form (e.g. Generate)");
    expect(screen.getByText("Ctrl Enter")).toBeTruthy();
    await user.click(screen.getByRole("tab", { name: "Updates" }));
    expect(screen.getByText("v1.5.0", { selector: "[data-slot=settings-row] div" })).toBeTruthy();
    // What's New: one block per release, newest first.
    expect(screen.getAllByRole("heading", { level: 3 }).map((heading) => heading.textContent)).toEqual([
      "v1.5.0",
      "v1.4.0",
      "v1.3.0",
      "v1.2.0",
      "v1.1.0",
      "v1.0.0",
    ]);
  });
});

describe("account", () => {
  afterEach(() => clearSession());

  test.each([
    ["a local session", { ...localSession() }, "Local session, no account", "G"],
    ["a signed-in user", { ...localSession(), name: "Ann Lee Smith", email: "ann@example.com", provider: "google" as const }, "ann@example.com", "AL"],
  ])("%s shows its name, address and avatar", async (_what, profile, value, initials) => {
    writeSession(profile);
    open("");
    expect(await screen.findByText(value)).toBeTruthy();
    expect(screen.getByText(initials)).toBeTruthy();
    expect(screen.getByRole("button", { name: "Sign Out" })).toBeTruthy();
  });

  test("no card without a session", async () => {
    open("");
    await screen.findByRole("heading", { name: "Settings" });
    expect(screen.queryByText("Account")).toBeNull();
  });

  test.each([
    ["two words", "Ann Lee", "AL"],
    ["three words", "ann lee smith", "AL"],
    ["one word with blanks around", "  Guest ", "G"],
  ])("initials of %s", (_what, name, expected) => {
    expect(initialsOf(name)).toBe(expected);
  });
});

describe("system information", () => {
  test.each([
    ["Windows 11", "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36", { os: "Windows 10/11", arch: "x64" }],
    ["old Windows", "Mozilla/5.0 (Windows NT 6.1; WOW64)", { os: "Windows", arch: "x64" }],
    ["32-bit Windows", "Mozilla/5.0 (Windows NT 6.1)", { os: "Windows", arch: "x86" }],
    ["macOS", "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)", { os: "macOS", arch: "x86" }],
    ["Linux on x86_64", "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15", { os: "Linux", arch: "x64" }],
    ["Linux on aarch64", "Mozilla/5.0 (X11; Linux aarch64) AppleWebKit/605.1.15", { os: "Linux", arch: "arm64" }],
    ["Linux on i686", "Mozilla/5.0 (X11; Linux i686) AppleWebKit/605.1.15", { os: "Linux", arch: "x86" }],
    ["Linux on 32-bit ARM", "Mozilla/5.0 (X11; Linux armv7l) AppleWebKit/605.1.15", { os: "Linux", arch: "arm" }],
    ["Linux on RISC-V", "Mozilla/5.0 (X11; Linux riscv64) AppleWebKit/605.1.15", { os: "Linux", arch: "riscv64" }],
    ["Linux on POWER", "Mozilla/5.0 (X11; Linux ppc64le) AppleWebKit/605.1.15", { os: "Linux", arch: "ppc64le" }],
    ["Linux without a machine name", "Mozilla/5.0 (Linux; Android 14)", { os: "Linux", arch: "x86" }],
    ["something else", "Mozilla/5.0 (Haiku)", { os: "Unknown OS", arch: "x86" }],
    ["no navigator", undefined, { os: "Unknown", arch: "Unknown" }],
  ])("%s", (_what, agent, expected) => {
    expect(systemInfoFrom(agent)).toEqual(expected);
  });

  test("the copied text", () => {
    expect(systemInfoText("Tevarion", "1.5.0", { os: "Linux", arch: "x64" })).toBe("Tevarion v1.5.0\nLinux (x64)");
  });
});

describe("AI Models", () => {
  let openai: Awaited<ReturnType<typeof startFakeOpenAiModels>>;
  beforeAll(async () => {
    openai = await startFakeOpenAiModels({ apiKey: "sk-good", models: ["o3-mini", "gpt-4o", "dall-e-3"] });
    window.__TEVARION_TEST_VENDOR_URLS__ = { openai: openai.origin };
  });
  afterAll(async () => {
    delete window.__TEVARION_TEST_VENDOR_URLS__;
    await openai.close();
  });

  const OPENAI = (apiKey: string): AppSettings => ({ ...DEFAULT_SETTINGS, activeProvider: "openai", openai: { apiKey, model: "gpt-4o" } });

  test.each([
    ["on the desktop, the credential store", true, KEY_STORAGE_NOTE_DESKTOP],
    ["in web mode, the server", false, KEY_STORAGE_NOTE_WEB],
  ])("the key card says where the key is kept: %s", async (_, desktop, note) => {
    if (desktop) bridge = installFakeBridge({ ollama_get: () => Promise.reject(new Error("Couldn't reach Ollama: refused")) });
    open("tab=ai-models", OPENAI(""));
    await screen.findByText(note);
  });

  test("detected models become a select of the filtered list", async () => {
    bridge = installFakeBridge({ ollama_get: () => Promise.reject(new Error("Couldn't reach Ollama: refused")) });
    open("tab=ai-models", OPENAI("sk-good"));
    const model = await screen.findByRole("combobox", { name: "Model" });
    await waitFor(() => expect([...model.querySelectorAll("option")].map((option) => option.textContent)).toEqual(["gpt-4o", "o3-mini"]));
  });

  test("a refused key shows the failure and leaves a text box", async () => {
    bridge = installFakeBridge({ ollama_get: () => Promise.reject(new Error("Couldn't reach Ollama: refused")) });
    open("tab=ai-models", OPENAI("sk-bad"));
    await screen.findByText("Couldn't detect models (OpenAI responded with 401). Enter the model name manually.");
    expect((screen.getByRole("textbox", { name: "Model" }) as HTMLInputElement).value).toBe("gpt-4o");
  });

  test("typing a key writes the whole record on every keystroke", async () => {
    bridge = installFakeBridge({ ollama_get: () => "{\"models\":[]}" });
    const user = userEvent.setup();
    open("tab=ai-models", OPENAI(""));
    const key = await screen.findByLabelText("API Key");
    expect(screen.getByText("Add an API key, then detect available models.")).toBeTruthy();
    await user.type(key, "sk1");
    expect(storage.written.map((record) => record.openai.apiKey)).toEqual(["s", "sk", "sk1"]);
    expect(storage.written.at(-1)).toEqual(OPENAI("sk1"));
  });

  test("installed Ollama models that lack the configured one switch it to the first, even with a cloud provider active", async () => {
    bridge = installFakeBridge({ ollama_get: () => JSON.stringify({ models: [{ name: "qwen2.5:14b" }, { name: "phi3:mini" }] }) });
    open("tab=ai-models", OPENAI("sk-good"));
    await waitFor(() => expect(getSettingsSnapshot()?.ollama.model).toBe("qwen2.5:14b"));
    expect(getSettingsSnapshot()?.activeProvider).toBe("openai");
  });

  test.each([
    ["the untagged name of an installed :latest", "llama3.1", ["llama3.1:latest"]],
    ["an installed model", "phi3:mini", ["llama3.1:latest", "phi3:mini"]],
  ])("%s is kept", async (_what, model, installed) => {
    bridge = installFakeBridge({ ollama_get: () => JSON.stringify({ models: installed.map((name) => ({ name })) }) });
    open("tab=ai-models", { ...DEFAULT_SETTINGS, activeProvider: "ollama", ollama: { host: "http://127.0.0.1:11434", model } });
    const select = (await screen.findByRole("combobox", { name: "Model" })) as HTMLSelectElement;
    expect([...select.options].map((option) => option.value)).toEqual(installed);
    expect(storage.written).toEqual([]);
  });

  test("an unreachable Ollama offers to install a model by hand", async () => {
    bridge = installFakeBridge({ ollama_get: () => Promise.reject(new Error("Couldn't reach Ollama: refused")) });
    open("tab=ai-models", { ...DEFAULT_SETTINGS, activeProvider: "ollama" });
    const hint = await screen.findByText(/^Couldn't detect models \(Ollama responded with 502\)/);
    expect(hint.textContent).toBe(
      "Couldn't detect models (Ollama responded with 502). Enter the model name manually, or install one with \"ollama pull <model>\".",
    );
    expect(screen.getByText("Ollama must be running on your machine. The desktop app connects to it directly.")).toBeTruthy();
  });

  test("each edit of the Ollama host detects again at once", async () => {
    bridge = installFakeBridge({ ollama_get: () => "{\"models\":[]}" });
    const user = userEvent.setup();
    open("tab=ai-models", { ...DEFAULT_SETTINGS, activeProvider: "ollama", ollama: { host: "http://a", model: "m" } });
    const host = await screen.findByLabelText("Host");
    await user.type(host, "/");
    await waitFor(() =>
      expect(bridge!.calls.filter((call) => call.cmd === "ollama_get").map((call) => call.args.url)).toEqual(
        expect.arrayContaining(["http://a/api/tags"]),
      ),
    );
    expect(storage.written.at(-1)?.ollama.host).toBe("http://a/");
  });

  test("with Ollama active no cloud vendor is asked for models, even with an Anthropic key stored", async () => {
    bridge = installFakeBridge({ ollama_get: () => "{\"models\":[{\"name\":\"llama3.1\"}]}" });
    const fetchSpy = vi.spyOn(globalThis, "fetch");
    try {
      open("tab=ai-models", { ...DEFAULT_SETTINGS, activeProvider: "ollama", anthropic: { apiKey: "sk-ant", model: "claude-opus-4-8" } });
      await screen.findByRole("combobox", { name: "Model" });
      await waitFor(() => expect(bridge!.calls.some((call) => call.cmd === "ollama_get")).toBe(true));
      expect(fetchSpy).not.toHaveBeenCalled();
    } finally {
      fetchSpy.mockRestore();
    }
  });

  test("switching provider clears the list and detects for the new one", async () => {
    bridge = installFakeBridge({ ollama_get: () => "{\"models\":[]}" });
    const user = userEvent.setup();
    open("tab=ai-models", { ...OPENAI("sk-good"), gemini: { apiKey: "", model: "gemini-2.0-flash" } });
    await screen.findByRole("combobox", { name: "Model" });
    await user.selectOptions(screen.getByRole("combobox", { name: "AI Provider" }), "gemini");
    expect(storage.written.at(-1)?.activeProvider).toBe("gemini");
    await screen.findByText("Add an API key, then detect available models.");
    expect(screen.getByRole("heading", { name: /Google Gemini Configuration/ })).toBeTruthy();
  });
});
