import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { createServer as createTlsServer } from "node:https";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { invoke, launchApp, waitForText } from "./harness.mjs";

// A tracker-like server and an Ollama-like server on loopback. Neither sends
// CORS headers, so the page's own fetch of them is refused by the web view.
function listen(server) {
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(`${server.address().port}`)));
}

// A server that records every request, then lets `answer` reply to it.
function recordingServer(answer) {
  const received = [];
  const server = createServer((request, response) => {
    const chunks = [];
    request.on("data", (chunk) => chunks.push(chunk));
    request.on("end", () => {
      received.push({ method: request.method, url: request.url, headers: request.headers, body: Buffer.concat(chunks).toString("utf8") });
      answer(request, response);
    });
  });
  return { server, received };
}

function startTracker() {
  return recordingServer((request, response) => {
    if (request.url === "/rest/api/3/myself") {
      response.writeHead(200, { "Content-Type": "application/json" });
      response.end(JSON.stringify({ displayName: "QA Lead", emailAddress: "qa@example.com" }));
      return;
    }
    if (request.url === "/rest/api/3/issue") {
      response.writeHead(401, { "Content-Type": "application/json" });
      response.end(JSON.stringify({ errorMessages: ["You are not authenticated."] }));
      return;
    }
    response.writeHead(404, { "Content-Type": "text/plain; charset=ISO-8859-1" });
    response.end(Buffer.from([0x6e, 0x6f, 0x20, 0xe9]));
  });
}

function startOllama() {
  return recordingServer((request, response) => {
    if (request.method === "GET" && request.url === "/api/tags") {
      response.writeHead(200, { "Content-Type": "application/json; charset=utf-8" });
      response.end(JSON.stringify({ models: [{ name: "llama3:latest" }] }));
      return;
    }
    response.writeHead(500, { "Content-Type": "application/json" });
    response.end(JSON.stringify({ error: "model 'nope' not found" }));
  });
}

// An HTTPS server whose certificate no trust store knows.
function startSelfSigned() {
  const dir = mkdtempSync(join(tmpdir(), "tls-"));
  execFileSync("openssl", [
    "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
    "-addext", "subjectAltName=IP:127.0.0.1",
    "-keyout", join(dir, "key.pem"), "-out", join(dir, "cert.pem"),
  ], { stdio: "ignore" });
  const server = createTlsServer(
    { key: readFileSync(join(dir, "key.pem")), cert: readFileSync(join(dir, "cert.pem")) },
    (request, response) => response.end("should never be read"),
  );
  rmSync(dir, { recursive: true, force: true });
  return { server };
}

describe("the HTTP and local model bridges from the page", () => {
  let app;
  const tracker = startTracker();
  const ollama = startOllama();
  const tls = startSelfSigned();
  let trackerUrl;
  let ollamaUrl;
  let tlsUrl;

  before(async () => {
    trackerUrl = `http://127.0.0.1:${await listen(tracker.server)}`;
    ollamaUrl = `http://127.0.0.1:${await listen(ollama.server)}`;
    tlsUrl = `https://127.0.0.1:${await listen(tls.server)}`;
    app = await launchApp();
    await waitForText(app.driver, "Tevarion");
  });
  after(async () => {
    await app?.quit();
    for (const server of [tracker.server, ollama.server, tls.server]) server.close();
  });

  test("the page's own fetch of a server without CORS headers is refused", async () => {
    const outcome = await app.driver.executeAsyncScript(function (url) {
      const done = arguments[arguments.length - 1];
      fetch(url).then((response) => done(`fetched ${response.status}`), (error) => done(`refused: ${error.name}`));
    }, `${trackerUrl}/rest/api/3/myself`);
    assert.equal(outcome, "refused: TypeError");
    // The request went out; the web view withheld the answer from the page.
    const seen = tracker.received.find((r) => r.url === "/rest/api/3/myself");
    assert.equal(seen?.headers.origin, "tevarion://localhost");
  });

  test("native_http_request reaches the same server and replies status and body", async () => {
    tracker.received.length = 0;
    const headers = { Authorization: "Basic cWFAZXhhbXBsZS5jb206dG9rZW4=", Accept: "application/json" };
    assert.deepEqual(
      await invoke(app.driver, "native_http_request", { url: `${trackerUrl}/rest/api/3/myself`, method: "get", headers }),
      { ok: true, value: { status: 200, body: JSON.stringify({ displayName: "QA Lead", emailAddress: "qa@example.com" }) } },
    );
    const [seen] = tracker.received.filter((r) => r.url === "/rest/api/3/myself");
    assert.equal(seen.method, "GET");
    assert.equal(seen.headers.authorization, headers.Authorization);

    // An error status is a reply, not a failure; the body is sent as given.
    const body = JSON.stringify({ fields: { summary: "Login fails ✓" } });
    assert.deepEqual(
      await invoke(app.driver, "native_http_request", {
        url: `${trackerUrl}/rest/api/3/issue`, method: "POST", headers: { "Content-Type": "application/json" }, body,
      }),
      { ok: true, value: { status: 401, body: JSON.stringify({ errorMessages: ["You are not authenticated."] }) } },
    );
    assert.equal(tracker.received.at(-1).body, body);
    assert.deepEqual(
      await invoke(app.driver, "native_http_request", { url: `${trackerUrl}/missing`, method: "GET", headers: {} }),
      { ok: true, value: { status: 404, body: "no é" } },
    );
  });

  test("ollama_get and ollama_post answer the reply text or the server's status", async () => {
    assert.deepEqual(
      await invoke(app.driver, "ollama_get", { url: `${ollamaUrl}/api/tags` }),
      { ok: true, value: JSON.stringify({ models: [{ name: "llama3:latest" }] }) },
    );
    const outcome = await invoke(app.driver, "ollama_post", { url: `${ollamaUrl}/api/chat`, body: '{"model":"nope"}' });
    assert.deepEqual(outcome, {
      ok: false,
      name: "Error",
      message: `Ollama request failed (500 Internal Server Error): ${JSON.stringify({ error: "model 'nope' not found" })}`,
    });
    const post = ollama.received.at(-1);
    assert.equal(post.headers["content-type"], "application/json");
    assert.equal(post.body, '{"model":"nope"}');
  });

  test("a certificate no trust store knows is refused before any reply", async () => {
    const outcome = await invoke(app.driver, "native_http_request", { url: `${tlsUrl}/?token=abc`, method: "GET", headers: {} });
    assert.equal(outcome.ok, false);
    assert.match(outcome.message, new RegExp(`^Couldn't reach ${tlsUrl}/\\?token=\\[redacted\\]: SSL certificate problem`));
  });
});
