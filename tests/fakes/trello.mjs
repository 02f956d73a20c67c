// Loopback fake of the Trello REST API (version 1) for one board: the calls
// the tracker client makes, with the key and token checked on every request.
//
//   const trello = await startFakeTrello({ cards: [...] });
//   vendorUrls.trello = trello.origin; ... trello.requests, trello.created, trello.attachments

import { startScriptedServer } from "./scripted-server.mjs";
import { json, parseMultipart } from "./tracker-fake-support.mjs";

export async function startFakeTrello({
  apiKey = "trello-key",
  token = "trello-token",
  boardId = "board-1",
  boardName = "QA Board",
  lists = [{ id: "list-1", name: "To Do" }],
  cards = [],
} = {}) {
  const server = await startScriptedServer();
  const board = `/1/boards/${encodeURIComponent(boardId)}`;
  const state = { lists: [...lists], cards: [...cards] };
  const created = [];
  const attachments = [];
  let next = 7;

  const authorized = (handler) => (request) => {
    if (request.query.key !== apiKey) return { status: 401, body: "invalid key" };
    if (request.query.token !== token) return { status: 401, body: "invalid token" };
    return handler(request);
  };

  const routeAttachments = (id) => {
    server.reply(
      "POST",
      `/1/cards/${encodeURIComponent(id)}/attachments`,
      authorized((request) => {
        const [part] = parseMultipart(request);
        attachments.push({ cardId: id, ...part });
        return json(200, { id: `att-${attachments.length}`, name: part?.fileName });
      }),
    );
  };

  server.reply("GET", board, authorized(() => json(200, { id: boardId, name: boardName })));
  server.reply("GET", `${board}/cards`, authorized(() => json(200, state.cards.filter((card) => !card.closed))));
  server.reply("GET", `${board}/lists`, authorized(() => json(200, state.lists.map(({ id, name }) => ({ id, name })))));

  server.reply(
    "POST",
    "/1/cards",
    authorized((request) => {
      if (!state.lists.some((list) => list.id === request.query.idList)) return { status: 400, body: "invalid value for idList" };
      const body = JSON.parse(request.body || "{}");
      const idShort = next++;
      const id = `card-${idShort}`;
      created.push({ id, idShort, idList: request.query.idList, ...body });
      routeAttachments(id);
      return json(200, { id, idShort, name: body.name, desc: body.desc, shortUrl: `${server.origin}/c/${id}` });
    }),
  );

  for (const card of state.cards) routeAttachments(card.id);

  return { ...server, state, created, attachments };
}
