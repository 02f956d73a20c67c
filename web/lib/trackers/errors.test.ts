import { expect, test } from "vitest";
import { makeEnsureOk, messageDetailParts, redactSecrets } from "./errors";

test.each([
  { name: "query values in any address", text: "GET https://x/1/a?key=abc&fields=name&token=def#f", secrets: [], want: "GET https://x/1/a?key=[redacted]&fields=name&token=[redacted]#f" },
  { name: "query names in any case", text: "/a?KEY=abc&Token=def", secrets: [], want: "/a?KEY=[redacted]&Token=[redacted]" },
  { name: "other parameters stay", text: "/a?monkey=1&tokens=2", secrets: [], want: "/a?monkey=1&tokens=2" },
  { name: "raw and encoded secrets anywhere", text: "bad a/b and a%2Fb", secrets: ["a/b"], want: "bad [redacted] and [redacted]" },
  { name: "a secret holding another goes whole", text: "abc-long", secrets: ["abc", "abc-long"], want: "[redacted]" },
  { name: "empty secrets change nothing", text: "plain text", secrets: ["", ""], want: "plain text" },
])("redactSecrets: $name", ({ text, secrets, want }) => {
  expect(redactSecrets(text, secrets)).toBe(want);
});

test("an unreadable error body is reported like an empty one", async () => {
  const ensureOk = makeEnsureOk({ invalidCredentials: "x", detailParts: messageDetailParts });
  const body = new ReadableStream({
    start(controller) {
      controller.error(new Error("connection reset"));
    },
  });
  await expect(ensureOk(new Response(body, { status: 503 }), "load things")).rejects.toMatchObject({
    message: "Couldn't load things (503).",
    status: 503,
  });
});

test("a blank body gives no detail; a JSON text that is not an object gives none either", async () => {
  const ensureOk = makeEnsureOk({ invalidCredentials: "x", detailParts: messageDetailParts });
  await expect(ensureOk(new Response(" \n ", { status: 500 }), "a")).rejects.toThrow("Couldn't a (500).");
  await expect(ensureOk(new Response('"just text"', { status: 500 }), "a")).rejects.toThrow("Couldn't a (500).");
});
