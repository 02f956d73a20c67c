// @vitest-environment happy-dom
import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { JiraSettings, TrelloSettings } from "@/lib/settings/settings";
import { reloadUserStores } from "@/lib/stores/reload-user-stores";
import { deferred } from "@/lib/testing/deferred";

const provider = vi.hoisted(() => ({
  getJiraSettings: vi.fn(),
  setJiraSettings: vi.fn(),
  getTrelloSettings: vi.fn(),
  setTrelloSettings: vi.fn(),
}));
vi.mock("@/lib/stores/storage", () => ({ getStorageProvider: () => provider }));
const toastError = vi.hoisted(() => vi.fn());
vi.mock("@/lib/toast", () => ({ toast: { error: toastError } }));

const { jiraSettingsStore, trelloSettingsStore } = await import("./settings-store");
const { useJiraSettings } = await import("./settings-hooks");

const JIRA: JiraSettings = { baseUrl: "https://acme.example", email: "qa@example.com", apiToken: "tok", defaultProjectKey: "AUTH" };

beforeEach(() => {
  jiraSettingsStore.resetForTests();
  trelloSettingsStore.resetForTests();
  for (const fn of Object.values(provider)) fn.mockReset();
  toastError.mockClear();
  provider.setJiraSettings.mockResolvedValue(undefined);
});

afterEach(() => {
  vi.useRealTimers();
});

function JiraProbe({ label }: { label: string }) {
  const { jiraSettings, loaded } = useJiraSettings();
  return <p>{`${label}: ${loaded ? "loaded" : "waiting"} ${jiraSettings.baseUrl || "(empty)"}`}</p>;
}

describe("hooks", () => {
  test("show the empty record until the one shared load resolves", async () => {
    const load = deferred<JiraSettings>();
    provider.getJiraSettings.mockReturnValue(load.promise);
    render(
      <>
        <JiraProbe label="a" />
        <JiraProbe label="b" />
      </>,
    );
    expect(screen.getByText("a: waiting (empty)")).toBeTruthy();
    await act(async () => load.resolve(JIRA));
    expect(screen.getByText("a: loaded https://acme.example")).toBeTruthy();
    expect(screen.getByText("b: loaded https://acme.example")).toBeTruthy();
    expect(provider.getJiraSettings).toHaveBeenCalledTimes(1);
  });

  test("an update reaches every mounted component at once and is written without waiting", async () => {
    provider.getJiraSettings.mockResolvedValue(JIRA);
    const write = deferred<void>();
    provider.setJiraSettings.mockReturnValue(write.promise);
    render(
      <>
        <JiraProbe label="a" />
        <JiraProbe label="b" />
      </>,
    );
    await act(async () => {});
    act(() => jiraSettingsStore.update({ ...JIRA, baseUrl: "https://new.example" }));
    expect(screen.getByText("a: loaded https://new.example")).toBeTruthy();
    expect(screen.getByText("b: loaded https://new.example")).toBeTruthy();
    await act(async () => {});
    expect(provider.setJiraSettings).toHaveBeenCalledWith({ ...JIRA, baseUrl: "https://new.example" });
  });
});

describe("store", () => {
  test("a failed load stays unloaded with its error, writes nothing, and a retry reads again", async () => {
    provider.getJiraSettings.mockRejectedValueOnce(new Error("Request to /jira/settings failed with 500")).mockResolvedValue(JIRA);
    await jiraSettingsStore.load();
    await jiraSettingsStore.load();
    expect(jiraSettingsStore.getSnapshot()).toBeNull();
    expect(jiraSettingsStore.getFailure()?.message).toBe("Request to /jira/settings failed with 500");
    expect(provider.getJiraSettings).toHaveBeenCalledTimes(1);
    // The card's empty record must never be written over the stored one.
    jiraSettingsStore.update({ ...JIRA, baseUrl: "", apiToken: "", email: "typed@example.com" });
    await Promise.resolve();
    expect(provider.setJiraSettings).not.toHaveBeenCalled();
    await jiraSettingsStore.reload();
    expect(jiraSettingsStore.getSnapshot()).toEqual(JIRA);
    expect(jiraSettingsStore.getFailure()).toBeUndefined();
  });

  test("a failed write is reported and the stored record shown again; one after a newer edit only reported", async () => {
    provider.getJiraSettings.mockResolvedValue(JIRA);
    provider.setJiraSettings.mockRejectedValue(new Error("database is locked"));
    await jiraSettingsStore.load();
    jiraSettingsStore.update({ ...JIRA, email: "new@example.com" });
    expect(jiraSettingsStore.getSnapshot()?.email).toBe("new@example.com");
    await vi.waitFor(() => expect(jiraSettingsStore.getSnapshot()?.email).toBe(JIRA.email));
    expect(toastError.mock.calls.map((call) => call[0])).toEqual(["Couldn't save your change: database is locked"]);
    expect(provider.getJiraSettings).toHaveBeenCalledTimes(2);

    const first = deferred<void>();
    provider.setJiraSettings.mockReturnValueOnce(first.promise).mockResolvedValueOnce(undefined);
    jiraSettingsStore.update({ ...JIRA, email: "a@example.com" });
    jiraSettingsStore.update({ ...JIRA, email: "ab@example.com" });
    await act(async () => first.reject(new Error("database is locked")));
    expect(toastError).toHaveBeenCalledTimes(2);
    expect(provider.getJiraSettings).toHaveBeenCalledTimes(2);
    expect(jiraSettingsStore.getSnapshot()?.email).toBe("ab@example.com");
  });

  test("a stored record missing a field is completed with an empty text", async () => {
    provider.getJiraSettings.mockResolvedValue({ baseUrl: "https://old.example", email: "e", apiToken: "t" });
    await jiraSettingsStore.load();
    expect(jiraSettingsStore.getSnapshot()).toEqual({ baseUrl: "https://old.example", email: "e", apiToken: "t", defaultProjectKey: "" });
  });

  test("a change of user drops the old user's record and loads the new one's", async () => {
    const trello: TrelloSettings = { apiKey: "k", token: "t", boardId: "b" };
    provider.getTrelloSettings.mockResolvedValueOnce(trello);
    await trelloSettingsStore.load();
    const next = deferred<TrelloSettings>();
    provider.getTrelloSettings.mockReturnValueOnce(next.promise);
    reloadUserStores();
    expect(trelloSettingsStore.getSnapshot()).toBeNull();
    next.resolve({ apiKey: "", token: "", boardId: "other" });
    await trelloSettingsStore.load();
    expect(trelloSettingsStore.getSnapshot()).toEqual({ apiKey: "", token: "", boardId: "other" });
  });

  test("a store never loaded is left alone by a change of user", () => {
    reloadUserStores();
    expect(provider.getTrelloSettings).not.toHaveBeenCalled();
  });
});
