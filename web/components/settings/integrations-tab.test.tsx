// @vitest-environment happy-dom
import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "@/lib/host/fake-bridge";
import type { AzureSettings, GithubSettings, JiraSettings, TrelloSettings } from "@/lib/settings/settings";
import { deferred } from "@/lib/testing/deferred";

const query = vi.hoisted(() => ({ params: new URLSearchParams() }));
vi.mock("next/navigation", () => ({ useSearchParams: () => query.params }));

const stored = vi.hoisted(() => ({
  jira: null as unknown,
  azure: null as unknown,
  github: null as unknown,
  trello: null as unknown,
  writes: [] as Array<[string, unknown]>,
}));
vi.mock("@/lib/stores/storage", () => {
  const provider = {
    getJiraSettings: async () => stored.jira,
    getAzureSettings: async () => stored.azure,
    getGithubSettings: async () => stored.github,
    getTrelloSettings: async () => stored.trello,
    setJiraSettings: async (record: unknown) => void stored.writes.push(["jira", record]),
    setAzureSettings: async (record: unknown) => void stored.writes.push(["azure", record]),
    setGithubSettings: async (record: unknown) => void stored.writes.push(["github", record]),
    setTrelloSettings: async (record: unknown) => void stored.writes.push(["trello", record]),
  };
  return { getStorageProvider: () => provider };
});

const { IntegrationsTab } = await import("./integrations-tab");
const stores = await import("@/lib/trackers/settings-store");
const { resetConnectionResultsForTests } = await import("@/lib/trackers/connection-results");
const { reloadUserStores } = await import("@/lib/stores/reload-user-stores");

const JIRA: JiraSettings = { baseUrl: "https://acme.atlassian.net", email: "qa@acme.test", apiToken: "tok", defaultProjectKey: "AUTH" };
const AZURE: AzureSettings = { organization: "acme", project: "Shop", personalAccessToken: "pat" };
const GITHUB: GithubSettings = { owner: "acme", repo: "shop", token: "ghp" };
const TRELLO: TrelloSettings = { apiKey: "key", token: "secret", boardId: "b1" };

let bridge: FakeBridge | undefined;

function desktop(reply: (args: Record<string, unknown>) => unknown): FakeBridge {
  bridge = installFakeBridge({ native_http_request: reply });
  return bridge;
}

const answer = (status: number, json: unknown) => () => ({ status, body: JSON.stringify(json) });

async function renderTab(provider?: string) {
  query.params = new URLSearchParams(provider === undefined ? "" : { tab: "integrations", provider });
  const view = render(<IntegrationsTab />);
  await act(async () => {});
  return view;
}

function card() {
  return within(document.querySelector<HTMLElement>("[data-slot=settings-card]")!);
}

function status() {
  return document.querySelector("[data-slot=tracker-status]")?.textContent;
}

function result() {
  return document.querySelector("[data-slot=connection-result]")?.textContent;
}

beforeEach(() => {
  for (const store of [stores.jiraSettingsStore, stores.azureSettingsStore, stores.githubSettingsStore, stores.trelloSettingsStore]) {
    store.resetForTests();
  }
  resetConnectionResultsForTests();
  Object.assign(stored, { jira: { ...JIRA }, azure: { ...AZURE }, github: { ...GITHUB }, trello: { ...TRELLO }, writes: [] });
});

afterEach(() => {
  bridge?.remove();
  bridge = undefined;
  vi.unstubAllGlobals();
});

describe("which tracker shows first", () => {
  test.each([
    { name: "the provider in the query", provider: "trello", title: "Trello", fields: ["API Key", "Token", "Board ID"] },
    { name: "Jira for a provider that names no tracker", provider: "bogus", title: "Jira", fields: ["Site URL", "Email", "API Token", "Default Project Key"] },
    { name: "Jira without a provider", provider: undefined, title: "Jira", fields: ["Site URL", "Email", "API Token", "Default Project Key"] },
    { name: "Azure DevOps", provider: "azure", title: "Azure DevOps", fields: ["Organization", "Project", "Personal Access Token"] },
    { name: "GitHub", provider: "github", title: "GitHub Issues", fields: ["Owner", "Repository", "Personal Access Token"] },
  ])("$name", async ({ provider, title, fields }) => {
    await renderTab(provider);
    expect(card().getByRole("heading").textContent).toContain(title);
    for (const label of fields) expect(card().getByLabelText(label)).toBeTruthy();
  });

  test("a provider handed in later by the page switches the card", async () => {
    const view = render(<IntegrationsTab provider="jira" />);
    await act(async () => {});
    view.rerender(<IntegrationsTab provider="github" />);
    await act(async () => {});
    expect(card().getByRole("heading").textContent).toContain("GitHub Issues");
    view.rerender(<IntegrationsTab provider="nothing" />);
    expect(card().getByRole("heading").textContent).toContain("GitHub Issues");
  });

  test("choosing another tracker in the select shows its card; a result survives the switch", async () => {
    desktop(answer(200, { displayName: "Quinn" }));
    const user = userEvent.setup();
    await renderTab("jira");
    await user.click(screen.getByRole("button", { name: "Test Connection" }));
    await waitFor(() => expect(result()).toBe("Connected as Quinn."));

    await user.click(screen.getByRole("combobox"));
    await user.click(await screen.findByRole("option", { name: "Trello" }));
    await waitFor(() => expect(card().getByRole("heading").textContent).toContain("Trello"));
    expect(status()).toBe("Not verified");

    await user.click(screen.getByRole("combobox"));
    await user.click(await screen.findByRole("option", { name: "Jira" }));
    await waitFor(() => expect(result()).toBe("Connected as Quinn."));
    expect(status()).toBe("Connected");
  });
});

describe("status", () => {
  test.each([
    { name: "a required field empty", record: { ...JIRA, email: "" }, want: "Not configured" },
    { name: "only the optional project key empty", record: { ...JIRA, defaultProjectKey: "" }, want: "Not verified" },
  ])("$name", async ({ record, want }) => {
    stored.jira = record;
    await renderTab("jira");
    expect(status()).toBe(want);
  });

  test("editing the project key keeps a Connected status; editing the token makes it Not verified", async () => {
    desktop(answer(200, { displayName: "Quinn" }));
    const user = userEvent.setup();
    await renderTab("jira");
    await user.click(screen.getByRole("button", { name: "Test Connection" }));
    await waitFor(() => expect(status()).toBe("Connected"));

    await user.type(card().getByLabelText("Default Project Key"), "X");
    expect(status()).toBe("Connected");
    expect(result()).toBe("Connected as Quinn.");

    await user.type(card().getByLabelText("API Token"), "2");
    expect(status()).toBe("Not verified");
    expect(result()).toBe("");
    // Each keystroke stores the whole record.
    expect(stored.writes.at(-1)).toEqual(["jira", { ...JIRA, defaultProjectKey: "AUTHX", apiToken: "tok2" }]);
  });

  test("a change of user drops the old user's result, and a test still running reports nothing", async () => {
    desktop(answer(200, { displayName: "Quinn" }));
    const user = userEvent.setup();
    await renderTab("jira");
    await user.click(screen.getByRole("button", { name: "Test Connection" }));
    await waitFor(() => expect(status()).toBe("Connected"));

    const pending = deferred<unknown>();
    bridge!.replies.set("native_http_request", () => pending.promise);
    await user.click(screen.getByRole("button", { name: "Test Connection" }));
    stored.jira = { ...JIRA, email: "other@acme.test" };
    await act(async () => reloadUserStores());
    await waitFor(() => expect(card().getByLabelText<HTMLInputElement>("Email").value).toBe("other@acme.test"));
    await act(async () => pending.resolve({ status: 200, body: JSON.stringify({ displayName: "Quinn" }) }));
    expect(status()).toBe("Not verified");
    expect(result()).toBe("");
  });
});

describe("test connection on the desktop", () => {
  test.each([
    { name: "Jira success", provider: "jira", reply: answer(200, { displayName: "Quinn" }), want: "Connected as Quinn.", ok: "Connected" },
    { name: "Azure DevOps success", provider: "azure", reply: answer(200, { name: "Shop" }), want: "Connected to Shop.", ok: "Connected" },
    { name: "GitHub success", provider: "github", reply: answer(200, { full_name: "acme/shop" }), want: "Connected to acme/shop.", ok: "Connected" },
    { name: "Trello success", provider: "trello", reply: answer(200, { name: "QA Board" }), want: "Connected to QA Board.", ok: "Connected" },
    { name: "a tracker error shows its own text", provider: "jira", reply: answer(401, {}), want: "Invalid Jira credentials.", ok: "Not connected" },
    {
      name: "an unreachable Jira names the site",
      provider: "jira",
      reply: () => Promise.reject(new Error("Couldn't reach https://acme.atlassian.net/rest/api/3/myself: timed out")),
      want: "Couldn't reach https://acme.atlassian.net.",
      ok: "Not connected",
    },
    { name: "an unreachable GitHub", provider: "github", reply: () => Promise.reject(new Error("boom")), want: "Couldn't reach GitHub.", ok: "Not connected" },
    { name: "an unreachable Trello", provider: "trello", reply: () => Promise.reject(new Error("boom")), want: "Couldn't reach Trello.", ok: "Not connected" },
  ])("$name", async ({ provider, reply, want, ok }) => {
    desktop(reply);
    const user = userEvent.setup();
    await renderTab(provider);
    await user.click(screen.getByRole("button", { name: "Test Connection" }));
    await waitFor(() => expect(result()).toBe(want));
    expect(status()).toBe(ok);
  });

  test("the button is disabled and spins while the test runs, and the old result is cleared", async () => {
    const pending = deferred<unknown>();
    const fake = desktop(answer(500, {}));
    const user = userEvent.setup();
    await renderTab("github");
    await user.click(screen.getByRole("button", { name: "Test Connection" }));
    await waitFor(() => expect(result()).toBe("Couldn't connect to GitHub (500)."));

    fake.replies.set("native_http_request", () => pending.promise);
    await user.click(screen.getByRole("button", { name: "Test Connection" }));
    const button = screen.getByRole("button", { name: "Test Connection" }) as HTMLButtonElement;
    expect(button.disabled).toBe(true);
    expect(button.querySelector("[data-slot=spinner]")).not.toBeNull();
    expect(result()).toBe("");

    await act(async () => pending.resolve({ status: 200, body: JSON.stringify({ full_name: "acme/shop" }) }));
    expect(result()).toBe("Connected to acme/shop.");
    expect(button.disabled).toBe(false);
    expect(button.querySelector("[data-slot=spinner]")).toBeNull();
  });

  test("a test that ends after the token was edited reports nothing", async () => {
    const pending = deferred<unknown>();
    desktop(() => pending.promise);
    const user = userEvent.setup();
    await renderTab("github");
    await user.click(screen.getByRole("button", { name: "Test Connection" }));
    await user.type(card().getByLabelText("Personal Access Token"), "x");
    await act(async () => pending.resolve({ status: 200, body: JSON.stringify({ full_name: "acme/shop" }) }));
    expect(result()).toBe("");
    expect(status()).toBe("Not verified");
  });
});

describe("test connection in web mode", () => {
  test.each([
    { name: "ok", reply: () => Response.json({ ok: true, displayName: "Shop" }), want: "Connected to Shop." },
    { name: "not ok with a message", reply: () => Response.json({ ok: false, message: "Project not found." }), want: "Project not found." },
    { name: "not ok without a message", reply: () => Response.json({ ok: false }, { status: 502 }), want: "Couldn't connect to Azure DevOps." },
    { name: "an answer that is not JSON", reply: () => new Response("<html>", { status: 500 }), want: "Couldn't reach Azure DevOps." },
    {
      name: "a failed request",
      reply: () => {
        throw new TypeError("Failed to fetch");
      },
      want: "Couldn't reach Azure DevOps.",
    },
  ])("$name", async ({ reply, want }) => {
    const fetch = vi.fn(async (_url: string, _init: RequestInit) => reply());
    vi.stubGlobal("fetch", fetch);
    const user = userEvent.setup();
    await renderTab("azure");
    await user.click(screen.getByRole("button", { name: "Test Connection" }));
    await waitFor(() => expect(result()).toBe(want));
    const [url, init] = fetch.mock.calls[0];
    expect(url).toBe("/api/azure/test-connection");
    expect(init).toMatchObject({ method: "POST", headers: { "Content-Type": "application/json", "x-user-email": "local-guest" } });
    expect(JSON.parse(String(init.body))).toEqual(AZURE);
  });

  test("Jira's web failure names Jira, not the site", async () => {
    vi.stubGlobal("fetch", async () => Promise.reject(new TypeError("Failed to fetch")));
    const user = userEvent.setup();
    await renderTab("jira");
    await user.click(screen.getByRole("button", { name: "Test Connection" }));
    await waitFor(() => expect(result()).toBe("Couldn't reach Jira."));
  });
});

describe("form", () => {
  test("fields are disabled until the tracker's settings have loaded", async () => {
    const load = deferred<unknown>();
    stored.trello = load.promise;
    await renderTab("trello");
    expect((card().getByLabelText("Board ID") as HTMLInputElement).disabled).toBe(true);
    expect((screen.getByRole("button", { name: "Test Connection" }) as HTMLButtonElement).disabled).toBe(true);
    await act(async () => load.resolve(TRELLO));
    expect((card().getByLabelText("Board ID") as HTMLInputElement).value).toBe("b1");
    expect((card().getByLabelText("Board ID") as HTMLInputElement).disabled).toBe(false);
  });

  test("a secret field hides its value until shown", async () => {
    const user = userEvent.setup();
    await renderTab("trello");
    const token = card().getByLabelText("Token") as HTMLInputElement;
    const apiKey = card().getByLabelText("API Key") as HTMLInputElement;
    expect(token.type).toBe("password");
    expect(apiKey.type).toBe("text");
    await user.click(card().getByRole("button", { name: "Show value" }));
    expect(token.type).toBe("text");
    await user.click(card().getByRole("button", { name: "Hide value" }));
    expect(token.type).toBe("password");
  });

  test("a vendor link opens outside the app through the opener", async () => {
    const fake = installFakeBridge({ "plugin:opener|open_url": () => null });
    bridge = fake;
    const user = userEvent.setup();
    await renderTab("github");
    await user.click(card().getByRole("link", { name: "Create one" }));
    expect(fake.calls).toEqual([{ cmd: "plugin:opener|open_url", args: { url: "https://github.com/settings/tokens" } }]);
  });
});
