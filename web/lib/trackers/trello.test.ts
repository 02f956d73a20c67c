import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, test, vi } from "vitest";
import { installFakeBridge } from "@/lib/host/fake-bridge";
import type { TrelloSettings } from "@/lib/settings/settings";
import { startFakeTrello, type FakeTrello } from "../../../tests/fakes/trello.mjs";
import { trelloAttachFile, trelloCreateBugCard, trelloSearchWorkItems, trelloTestConnection } from "./trello";
import type { NewBugReport } from "./types";

let trello: FakeTrello;
// Characters that need encoding in a query, so the encoded forms are checked too.
const settings: TrelloSettings = { apiKey: "k3y+secret/1", token: "t0k&en=2", boardId: "board-1" };

beforeAll(() => {
  vi.stubGlobal("window", {});
});
afterAll(() => {
  vi.unstubAllGlobals();
});

beforeEach(async () => {
  trello = await startFakeTrello({
    apiKey: settings.apiKey,
    token: settings.token,
    lists: [
      { id: "list-9", name: "Bugs" },
      { id: "list-2", name: "Later" },
    ],
    cards: [
      { id: "c1", idShort: 4, name: "Pay by card", desc: "As a shopper\nAcceptance Criteria\n- ok", closed: false, labels: [{ name: "checkout" }, { name: "" }, { name: "web" }] },
      { id: "c2", idShort: 5, name: "No labels", desc: null, closed: false, labels: [] },
    ],
  });
  window.__TEVARION_TEST_VENDOR_URLS__ = { trello: trello.origin };
});

afterEach(async () => {
  delete window.__TEVARION__;
  await trello.close();
});

const bug: NewBugReport = {
  title: "Checkout fails",
  description: "Paying fails",
  stepsToReproduce: ["Open cart", "Pay"],
  expectedResult: "Order placed",
  actualResult: "Error 500",
  priority: "Low",
};

const auth = { key: settings.apiKey, token: settings.token };

test("test connection reads the board name, the key and token first in the query", async () => {
  await expect(trelloTestConnection(settings)).resolves.toEqual({ displayName: "QA Board" });
  const [request] = trello.requests;
  expect(request).toMatchObject({ method: "GET", path: "/1/boards/board-1" });
  expect(Object.entries(request.query)).toEqual([...Object.entries(auth), ["fields", "name"]]);
  expect(request.headers.authorization).toBeUndefined();
});

test("search loads the cards and the board together", async () => {
  const items = await trelloSearchWorkItems(settings);
  const cards = trello.requests.find((request) => request.path === "/1/boards/board-1/cards");
  const board = trello.requests.find((request) => request.path === "/1/boards/board-1");
  expect(cards?.query).toEqual({ ...auth, fields: "name,desc,idShort,closed,labels", filter: "open", limit: "50" });
  expect(board?.query).toEqual({ ...auth, fields: "name" });
  expect(items).toEqual([
    { source: "trello", key: "#4", summary: "Pay by card", description: "As a shopper", acceptanceCriteria: "- ok", status: "Open", project: "checkout, web" },
    { source: "trello", key: "#5", summary: "No labels", description: "", status: "Open", project: "QA Board" },
  ]);
});

test("a closed card reads Archived", async () => {
  trello.reply("GET", "/1/boards/board-1/cards", { status: 200, json: [{ idShort: 1, name: "Old", closed: true }] });
  await expect(trelloSearchWorkItems(settings)).resolves.toMatchObject([{ key: "#1", status: "Archived" }]);
});

test.each([
  { name: "the cards", path: "/1/boards/board-1/cards", want: "Couldn't search Trello cards (500)." },
  { name: "the board", path: "/1/boards/board-1", want: "Couldn't load Trello board (500)." },
])("search reports a failure of $name", async ({ path, want }) => {
  trello.reply("GET", path, { status: 500, body: "" });
  await expect(trelloSearchWorkItems(settings)).rejects.toMatchObject({ name: "IntegrationApiError", message: want, status: 500 });
});

describe("create card", () => {
  test("files into the first open list and answers the short link", async () => {
    const created = await trelloCreateBugCard(settings, bug);
    expect(created).toEqual({ id: "card-7", key: "#7", url: `${trello.origin}/c/card-7` });
    const [lists, card] = trello.requests;
    expect(lists).toMatchObject({ method: "GET", path: "/1/boards/board-1/lists", query: { ...auth, fields: "name", filter: "open" } });
    expect(card).toMatchObject({ method: "POST", path: "/1/cards", query: { ...auth, idList: "list-9" } });
    expect(card.headers["content-type"]).toBe("application/json");
    expect(JSON.parse(card.body)).toEqual({
      name: "Checkout fails",
      desc: "Paying fails\n\nSteps to Reproduce:\n1. Open cart\n2. Pay\n\nExpected Result: Order placed\nActual Result: Error 500\nPriority: Low",
    });
  });

  test("a board without open lists files nothing", async () => {
    trello.state.lists.length = 0;
    await expect(trelloCreateBugCard(settings, bug)).rejects.toMatchObject({
      message: "This Trello board has no open lists to file a bug into.",
      status: 400,
    });
    expect(trello.requests.map((request) => request.method)).toEqual(["GET"]);
  });

  test.each([
    { name: "search", call: () => trelloSearchWorkItems({ ...settings, boardId: "" }), want: "A Trello board ID is required to search for cards." },
    { name: "create", call: () => trelloCreateBugCard({ ...settings, boardId: "" }, bug), want: "A Trello board ID is required to file a bug." },
  ])("$name without a board sends nothing", async ({ call, want }) => {
    await expect(call()).rejects.toMatchObject({ name: "IntegrationApiError", message: want, status: 400 });
    expect(trello.requests).toHaveLength(0);
  });
});

describe("attach", () => {
  const file = { name: "trace.txt", mimeType: "text/plain", bytes: new TextEncoder().encode("trace").buffer };

  test("posts one multipart file to the card with the key and token in the query", async () => {
    const { id } = await trelloCreateBugCard(settings, bug);
    trello.requests.length = 0;
    await trelloAttachFile(settings, id, file);
    const [request] = trello.requests;
    expect(request).toMatchObject({ method: "POST", path: `/1/cards/${id}/attachments`, query: auth });
    expect(trello.attachments).toEqual([{ cardId: id, name: "file", fileName: "trace.txt", contentType: "text/plain", content: "trace" }]);
  });

  test("a deleted card reads as a missing board", async () => {
    await expect(trelloAttachFile(settings, "gone", file)).rejects.toMatchObject({
      name: "IntegrationApiError",
      message: "Board not found. Check the board ID.",
      status: 404,
    });
  });
});

test.each([
  { name: "a wrong key", patch: { apiKey: "nope" } },
  { name: "a wrong token", patch: { token: "nope" } },
])("$name reads as invalid credentials", async ({ patch }) => {
  await expect(trelloTestConnection({ ...settings, ...patch })).rejects.toMatchObject({ message: "Invalid Trello credentials.", status: 401 });
});

describe("the key and token never show in a failure text", () => {
  const SECRETS = [settings.apiKey, settings.token, encodeURIComponent(settings.apiKey), encodeURIComponent(settings.token)];

  test.each([
    {
      name: "an error page that echoes the address",
      reply: { status: 500, body: `Bad request to /1/boards/board-1?key=${encodeURIComponent(settings.apiKey)}&token=${encodeURIComponent(settings.token)}&fields=name` },
      want: "Couldn't connect to Trello: Bad request to /1/boards/board-1?key=[redacted]&token=[redacted]&fields=name",
    },
    {
      name: "a message that quotes the token",
      reply: { status: 400, json: { message: `token ${settings.token} is expired` } },
      want: "Couldn't connect to Trello: token [redacted] is expired",
    },
  ])("$name", async ({ reply, want }) => {
    trello.reply("GET", "/1/boards/board-1", reply);
    const error = (await trelloTestConnection(settings).catch((e: unknown) => e)) as Error;
    expect(error.message).toBe(want);
  });

  test("a rejected host call is passed on with its address redacted", async () => {
    const fake = installFakeBridge({
      native_http_request: (args) => {
        throw new Error(`Couldn't reach ${String(args.url)}: Connection refused`);
      },
    });
    const error = (await trelloTestConnection(settings).catch((e: unknown) => e)) as Error;
    expect(fake.calls[0].args.url).toBe(
      `${trello.origin}/1/boards/board-1?key=${encodeURIComponent(settings.apiKey)}&token=${encodeURIComponent(settings.token)}&fields=name`,
    );
    expect(error).toBeInstanceOf(Error);
    expect(error.message).toBe(`Couldn't reach ${trello.origin}/1/boards/board-1?key=[redacted]&token=[redacted]&fields=name: Connection refused`);
    for (const secret of SECRETS) expect(`${error.message}\n${error.stack}`).not.toContain(secret);
  });

  test("an upload failure is redacted too", async () => {
    installFakeBridge({
      native_multipart_upload: () => {
        throw new Error(`Couldn't reach a host for token ${settings.token}: timed out`);
      },
    });
    const file = { name: "a.txt", mimeType: "text/plain", bytes: new ArrayBuffer(1) };
    await expect(trelloAttachFile(settings, "c1", file)).rejects.toThrow("Couldn't reach a host for token [redacted]: timed out");
  });

  test("a failure without secrets is passed on unchanged", async () => {
    const original = new Error("Command native_http_request not found");
    installFakeBridge({
      native_http_request: () => {
        throw original;
      },
    });
    await expect(trelloTestConnection(settings)).rejects.toBe(original);
  });
});
