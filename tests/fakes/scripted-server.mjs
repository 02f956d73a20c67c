// Loopback test double of an outside HTTP service (the web-mode REST API, a
// model vendor, a tracker). Records every request and answers from scripted
// replies; every reply, errors and preflights included, carries CORS headers.
// The vendor fakes are route tables over this server.
//
//   const api = await startScriptedServer();
//   api.reply("GET", "/api/settings", { status: 200, json: {...} });
//   ... api.requests ... await api.close();

import { createServer } from "node:http";

const CORS = {
  "access-control-allow-origin": "*",
  "access-control-allow-methods": "GET, POST, PUT, PATCH, DELETE, OPTIONS",
  "access-control-allow-headers": "*",
  "access-control-expose-headers": "*",
  "access-control-max-age": "600",
};

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// `chunkBytes` sends the body in pieces of that size, `chunkDelayMs` apart.
async function send(res, { status = 200, json, body, headers = {}, chunkBytes, chunkDelayMs = 0 }) {
  const text = json !== undefined ? JSON.stringify(json) : (body ?? "");
  const type = json !== undefined ? { "content-type": "application/json" } : {};
  res.writeHead(status, { ...CORS, ...type, ...headers });
  if (!chunkBytes) return res.end(text);
  const bytes = Buffer.from(text);
  for (let at = 0; at < bytes.length && !res.destroyed; at += chunkBytes) {
    res.write(bytes.subarray(at, at + chunkBytes));
    if (chunkDelayMs > 0) await pause(chunkDelayMs);
  }
  res.end();
}

export async function startScriptedServer() {
  const requests = [];
  // key "METHOD path" → a reply object, or a function (request) → reply
  const scripted = new Map();

  const server = createServer((req, res) => {
    const chunks = [];
    req.on("data", (chunk) => chunks.push(chunk));
    req.on("end", async () => {
      const url = new URL(req.url ?? "/", "http://127.0.0.1");
      const body = Buffer.concat(chunks).toString("utf8");
      const request = { method: req.method, path: url.pathname, query: Object.fromEntries(url.searchParams), headers: req.headers, body };
      requests.push(request);
      if (req.method === "OPTIONS") return send(res, { status: 204 });
      const reply = scripted.get(`${req.method} ${url.pathname}`);
      if (!reply) return send(res, { status: 404, json: { error: `No scripted reply for ${req.method} ${url.pathname}` } });
      try {
        await send(res, typeof reply === "function" ? await reply(request) : reply);
      } catch (error) {
        send(res, { status: 500, json: { error: String(error?.message ?? error) } });
      }
    });
  });
  // An idle connection stays open until close(): one the server drops after
  // its keep-alive timeout can be the one a client, slowed by a loaded
  // machine, sends its next request on, and that request fails.
  server.keepAliveTimeout = 0;
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();

  return {
    origin: `http://127.0.0.1:${port}`,
    requests,
    reply(method, path, reply) {
      scripted.set(`${method.toUpperCase()} ${path}`, reply);
    },
    reset() {
      requests.length = 0;
      scripted.clear();
    },
    close() {
      server.closeAllConnections();
      return new Promise((resolve) => server.close(() => resolve()));
    },
  };
}

// The web-mode REST API under /api.
export const startApiServer = startScriptedServer;
