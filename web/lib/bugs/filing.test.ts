import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, test, vi } from "vitest";
import { installFakeBridge } from "@/lib/host/fake-bridge";
import { attachHttpCommands, type HttpCommands } from "@/lib/host/testing";
import { EMPTY_AZURE_SETTINGS, EMPTY_GITHUB_SETTINGS, EMPTY_JIRA_SETTINGS, EMPTY_TRELLO_SETTINGS } from "@/lib/settings/settings";
import type { IntegrationProviderId, NewBugReport } from "@/lib/trackers/types";
import type { EvidenceItem } from "@/lib/types/evidence";
import { startFakeAzureDevOps, type FakeAzureDevOps } from "../../../tests/fakes/azure-devops.mjs";
import { startFakeGithub, type FakeGithub } from "../../../tests/fakes/github.mjs";
import { startFakeJira, type FakeJira } from "../../../tests/fakes/jira.mjs";
import { startApiServer, type ScriptedServer } from "../../../tests/fakes/scripted-server.mjs";
import { startFakeTrello, type FakeTrello } from "../../../tests/fakes/trello.mjs";
import type { BugEdit, TrackerSettingsSet } from "./dialog-state";
import { attachEvidence, fileBugReport, missingEvidenceText, uploadStatusText, type UploadState } from "./filing";
import { attachTrackerFile, createTrackerIssue } from "./tracker-calls";

const mocks = vi.hoisted(() => ({
  toast: Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn(), info: vi.fn() }),
}));
vi.mock("@/lib/toast", () => ({ toast: mocks.toast }));

const TRELLO_KEY = "trello-k3y";
const TRELLO_TOKEN = "trello-t0ken";

let jira: FakeJira;
let azure: FakeAzureDevOps;
let github: FakeGithub;
let trello: FakeTrello;
let settings: TrackerSettingsSet;
let host: HttpCommands;
let logged: string[];

beforeAll(() => {
  vi.stubGlobal("window", {});
});
afterAll(() => {
  vi.unstubAllGlobals();
});

beforeEach(async () => {
  [jira, azure, github, trello] = await Promise.all([
    startFakeJira(),
    startFakeAzureDevOps(),
    startFakeGithub(),
    startFakeTrello({ apiKey: TRELLO_KEY, token: TRELLO_TOKEN }),
  ]);
  window.__TEVARION_TEST_VENDOR_URLS__ = { azureDevOps: azure.origin, github: github.origin, trello: trello.origin };
  settings = {
    jira: { ...EMPTY_JIRA_SETTINGS, baseUrl: jira.origin, email: "qa@example.com", apiToken: "jira-token", defaultProjectKey: "SHOP" },
    azure: { ...EMPTY_AZURE_SETTINGS, organization: "acme", project: "Shop", personalAccessToken: "azure-pat" },
    github: { ...EMPTY_GITHUB_SETTINGS, owner: "acme", repo: "shop", token: "gh-token" },
    trello: { ...EMPTY_TRELLO_SETTINGS, apiKey: TRELLO_KEY, token: TRELLO_TOKEN, boardId: "board-1" },
  };
  logged = [];
  vi.spyOn(console, "error").mockImplementation((...args: unknown[]) => {
    logged.push(args.map(String).join(" "));
  });
  host = attachHttpCommands(installFakeBridge());
});

afterEach(async () => {
  delete window.__TEVARION__;
  vi.restoreAllMocks();
  vi.clearAllMocks();
  await Promise.all([jira.close(), azure.close(), github.close(), trello.close()]);
});

const edit: BugEdit = {
  title: "Checkout fails",
  description: "Paying by card fails",
  stepsText: "  Open the cart  \n\n\t\nPay by card \n",
  expectedResult: "Order placed",
  actualResult: "Error 500",
  severity: "Critical",
  priority: "High",
  provider: null,
};

// What each fake received as the bug's text, and its answer's key.
const RECEIVED: Record<IntegrationProviderId, () => string> = {
  jira: () => JSON.stringify(jira.created[0]?.fields),
  azure: () => JSON.stringify(azure.created[0]?.operations),
  github: () => JSON.stringify(github.created[0]),
  trello: () => JSON.stringify(trello.created[0]),
};

describe("filing through the host", () => {
  test.each([
    { tracker: "jira", key: "SHOP-100", toast: "Bug filed in Jira: SHOP-100" },
    { tracker: "azure", key: "500", toast: "Bug filed in Azure DevOps: 500" },
    { tracker: "github", key: "#40", toast: "Bug filed in GitHub: #40" },
    { tracker: "trello", key: "#7", toast: "Bug filed in Trello: #7" },
  ] as const)("$tracker gets the report with trimmed steps and no severity", async ({ tracker, key, toast }) => {
    const issue = await fileBugReport(tracker, settings, edit);
    expect(issue).toMatchObject({ key });
    expect(issue?.url).toMatch(/^http:\/\/127\.0\.0\.1:\d+\//);
    expect(mocks.toast.success).toHaveBeenCalledWith(toast);
    const received = RECEIVED[tracker]();
    expect(received).toContain("Checkout fails");
    expect(received).toMatch(/Open the cart[^"]*Pay by card/);
    expect(received).not.toMatch(/Open the cart {2}|\\t/);
    expect(received).not.toContain("Critical");
  });

  test.each([
    { tracker: "jira", fault: "401", want: "Invalid Jira credentials." },
    { tracker: "azure", fault: "401", want: "Invalid Azure DevOps credentials." },
    { tracker: "github", fault: "401", want: "Invalid GitHub credentials." },
    { tracker: "trello", fault: "401", want: "Invalid Trello credentials." },
    { tracker: "jira", fault: "500", want: "Couldn't create Jira issue: Server on fire" },
    { tracker: "azure", fault: "500", want: "Couldn't create Azure DevOps bug: Server on fire" },
    { tracker: "github", fault: "500", want: "Couldn't create GitHub issue: Server on fire" },
    { tracker: "trello", fault: "500", want: "Couldn't create Trello card: Server on fire" },
    // The host's words for a request that got no answer.
    { tracker: "jira", fault: "down", want: "Couldn't reach Jira. Check your internet connection and credentials in Settings." },
    { tracker: "trello", fault: "down", want: "Couldn't reach Trello. Check your internet connection and credentials in Settings." },
  ] as const)("$tracker $fault shows one error toast: $want", async ({ tracker, fault, want }) => {
    if (fault === "401") {
      settings = {
        ...settings,
        jira: { ...settings.jira, apiToken: "wrong" },
        azure: { ...settings.azure, personalAccessToken: "wrong" },
        github: { ...settings.github, token: "wrong" },
        trello: { ...settings.trello, token: "wrong" },
      };
    }
    if (fault === "500") {
      const failing = { status: 500, json: { message: "Server on fire", errorMessages: ["Server on fire"] } };
      jira.reply("POST", "/rest/api/3/issue", failing);
      azure.reply("PATCH", "/acme/Shop/_apis/wit/workitems/$Bug", failing);
      github.reply("POST", "/repos/acme/shop/issues", failing);
      trello.reply("POST", "/1/cards", failing);
    }
    host.networkDown = fault === "down";
    await expect(fileBugReport(tracker, settings, edit)).resolves.toBeNull();
    expect(mocks.toast.error.mock.calls).toEqual([[want]]);
    expect(mocks.toast.success).not.toHaveBeenCalled();
  });

  test("Trello's key and token reach neither the log nor a toast when the host cannot connect", async () => {
    host.networkDown = true;
    await fileBugReport("trello", settings, edit);
    await attachEvidence({
      target: { tracker: "trello", ticketId: "card-1" },
      ids: ["a"],
      settings,
      items: [item("a", "a.png", "image/png")],
      readFile: async () => new Blob(["A"]),
      onState: () => {},
    });
    const shown = [...logged, ...mocks.toast.error.mock.calls.flat().map(String)].join("\n");
    expect(logged.length).toBeGreaterThan(0);
    expect(shown).not.toContain(TRELLO_KEY);
    expect(shown).not.toContain(TRELLO_TOKEN);
    expect(shown).toContain("key=[redacted]&token=[redacted]");
  });
});

function item(id: string, name: string, mimeType: string): EvidenceItem {
  return {
    id,
    caseId: "case-1",
    name,
    kind: "other",
    mimeType,
    size: 1,
    width: null,
    height: null,
    thumbnailDataUrl: null,
    links: [],
    createdAt: "2026-01-01T00:00:00.000Z",
  };
}

describe("evidence upload", () => {
  const ITEMS = [item("a", "a.png", "image/png"), item("b", "b.log", ""), item("c", "c.txt", "")];
  const BYTES: Record<string, Blob> = { a: new Blob(["AAA"]), b: new Blob(["BBB"], { type: "text/x-log" }), c: new Blob(["CCC"]) };

  async function upload(
    tracker: IntegrationProviderId,
    ticketId: string,
    ids: string[],
    unreadable: string[] = [],
    missingBefore: string[] = [],
  ): Promise<UploadState[]> {
    const states: UploadState[] = [];
    await attachEvidence({
      target: { tracker, ticketId },
      ids,
      settings,
      items: ITEMS,
      readFile: async (id) => {
        if (unreadable.includes(id)) throw new Error(`Couldn't read file ${id}: No such file or directory`);
        return BYTES[id];
      },
      onState: (state) => states.push(state),
      missingBefore,
    });
    return states;
  }

  test("Jira gets the files one at a time; an unreadable one is reported, the rest go on, and a retry sends only it", async () => {
    const { key } = (await fileBugReport("jira", settings, edit))!;
    const states = await upload("jira", key, ["a", "b", "c"], ["b"]);
    expect(states).toEqual([
      { kind: "attaching", done: 0, total: 3 },
      { kind: "attaching", done: 1, total: 3 },
      { kind: "attaching", done: 2, total: 3 },
      { kind: "done", failed: [{ id: "b", name: "b.log" }], missing: [] },
    ]);
    expect(jira.attachments.map((part) => [part.key, part.fileName, part.contentType, part.content])).toEqual([
      [key, "a.png", "image/png", "AAA"],
      // No MIME type on the record or the blob.
      [key, "c.txt", "application/octet-stream", "CCC"],
    ]);
    expect(mocks.toast.error).toHaveBeenCalledWith("Failed to attach: b.log");
    expect(logged.join("\n")).toContain("Couldn't read file b: No such file or directory");
    expect(uploadStatusText(states.at(-1)!, 3, "jira")).toBe("2 of 3 evidence files attached.");

    const retried = await upload("jira", key, ["b"]);
    expect(retried.at(-1)).toEqual({ kind: "done", failed: [], missing: [] });
    expect(jira.attachments.map((part) => [part.fileName, part.contentType])).toEqual([
      ["a.png", "image/png"],
      ["c.txt", "application/octet-stream"],
      // The blob's own type when the record has none.
      ["b.log", "text/x-log"],
    ]);
    expect(uploadStatusText(retried.at(-1)!, 3, "jira")).toBe("Evidence attached (3).");
  });

  test.each([
    { tracker: "azure", received: () => azure.uploads.map((u) => [u.fileName, u.content]) },
    { tracker: "trello", received: () => trello.attachments.map((a) => [a.fileName, a.content]) },
  ] as const)("$tracker receives the file", async ({ tracker, received }) => {
    const { id } = (await fileBugReport(tracker, settings, edit))!;
    const states = await upload(tracker, id, ["a"]);
    expect(states.at(-1)).toEqual({ kind: "done", failed: [], missing: [] });
    expect(received()).toEqual([["a.png", "AAA"]]);
  });

  test("an id with no vault record is reported by id as not attached and is not retried", async () => {
    const { id } = (await fileBugReport("jira", settings, edit))!;
    const states = await upload("jira", id, ["a", "ghost"]);
    const done = states.at(-1)!;
    expect(done).toEqual({ kind: "done", failed: [], missing: ["ghost"] });
    expect(states[0]).toEqual({ kind: "attaching", done: 0, total: 1 });
    expect(uploadStatusText(done, 2, "jira")).toBe("1 of 2 evidence files attached.");
    expect(missingEvidenceText(done)).toBe("Not in the Evidence Vault, so not attached: ghost");
    expect(mocks.toast.error).toHaveBeenCalledWith("Failed to attach: ghost");
    // A retry of other failed files keeps the missing ones in the count.
    const retried = await upload("jira", id, ["b"], [], ["ghost"]);
    expect(retried.at(-1)).toEqual({ kind: "done", failed: [], missing: ["ghost"] });
    expect(uploadStatusText(retried.at(-1)!, 3, "jira")).toBe("2 of 3 evidence files attached.");
  });

  test("GitHub takes no attachments: nothing is sent and the notice says so", async () => {
    const before = github.requests.length;
    const states = await upload("github", "40", ["a", "b"]);
    expect(states).toEqual([{ kind: "skipped" }]);
    expect(github.requests.length).toBe(before);
    expect(mocks.toast.info).toHaveBeenCalledWith("GitHub doesn't support file attachments via the API. Evidence wasn't attached.");
    expect(uploadStatusText(states[0], 2, "github")).toBe("Evidence wasn't attached. GitHub doesn't support API attachments.");
  });

  test("no evidence leaves the upload idle and shows nothing", async () => {
    const states = await upload("jira", "SHOP-1", []);
    expect(states).toEqual([{ kind: "idle" }]);
    expect(uploadStatusText(states[0], 0, "jira")).toBeNull();
    expect(mocks.toast.error).not.toHaveBeenCalled();
  });
});

describe("web mode goes through the server's API", () => {
  let api: ScriptedServer;
  beforeEach(async () => {
    delete window.__TEVARION__;
    api = await startApiServer();
    vi.stubEnv("NEXT_PUBLIC_API_BASE_URL", api.origin);
  });
  afterEach(async () => {
    vi.unstubAllEnvs();
    await api.close();
  });

  const report: NewBugReport = { title: "T", description: "D", stepsToReproduce: ["s"], expectedResult: "E", actualResult: "A", priority: "Low" };

  test("create posts the report as JSON with the user header and answers the created issue", async () => {
    api.reply("POST", "/api/jira/work-items", { status: 201, json: { id: "10", key: "SHOP-10", url: "https://x.example/browse/SHOP-10" } });
    await expect(createTrackerIssue("jira", settings, report)).resolves.toEqual({ id: "10", key: "SHOP-10", url: "https://x.example/browse/SHOP-10" });
    const [request] = api.requests;
    expect(request.headers["content-type"]).toBe("application/json");
    expect(request.headers["x-user-email"]).toBe("local-guest");
    expect(JSON.parse(request.body)).toEqual(report);
  });

  test.each([
    { name: "no message", reply: { status: 502, json: {} }, want: "Couldn't file the bug in Azure DevOps.", status: 502 },
    { name: "not JSON", reply: { status: 500, body: "<html>" }, want: "Couldn't file the bug in Azure DevOps.", status: 500 },
    { name: "a message", reply: { status: 400, json: { message: "Project not found." } }, want: "Project not found.", status: 400 },
  ])("a failed create with $name reads $want", async ({ reply, want, status }) => {
    api.reply("POST", "/api/azure/work-items", reply);
    await expect(createTrackerIssue("azure", settings, report)).rejects.toMatchObject({ name: "IntegrationApiError", message: want, status });
  });

  test("attach posts the ticket id and the file as a form; a failure without JSON names the file", async () => {
    api.reply("POST", "/api/trello/attachments", { status: 200, json: {} });
    await attachTrackerFile("trello", settings, "card-9", { name: "a.png", mimeType: "image/png", bytes: new TextEncoder().encode("AAA").buffer });
    const [request] = api.requests;
    expect(request.headers["x-user-email"]).toBe("local-guest");
    expect(request.body).toMatch(/name="ticketId"\r\n\r\ncard-9\r\n/);
    expect(request.body).toMatch(/name="file"; filename="a.png"\r\nContent-Type: image\/png\r\n\r\nAAA\r\n/);

    api.reply("POST", "/api/jira/attachments", { status: 500, body: "oops" });
    await expect(
      attachTrackerFile("jira", settings, "SHOP-1", { name: "b.log", mimeType: "text/plain", bytes: new ArrayBuffer(1) }),
    ).rejects.toMatchObject({ message: 'Couldn\'t attach "b.log" in Jira.', status: 500 });
  });
});
