// @vitest-environment happy-dom
import { describe, expect, test } from "vitest";
import { fakeBridgePerTest } from "./fake-bridge";
import { nativeBinaryUpload, nativeFetch, nativeMultipartUpload, toBase64 } from "./native-http";

const fake = fakeBridgePerTest();

const bytes = (text: string) => new TextEncoder().encode(text).buffer as ArrayBuffer;

describe("toBase64", () => {
  const big = new Uint8Array(70_000).map((_, i) => (i * 31 + 7) % 256);
  test.each([
    ["no bytes", new ArrayBuffer(0), ""],
    ["abc", bytes("abc"), "YWJj"],
    ["one byte pads twice", new Uint8Array([0x41]).buffer, "QQ=="],
    ["every byte value", Uint8Array.from({ length: 256 }, (_, i) => i).buffer, Buffer.from(Uint8Array.from({ length: 256 }, (_, i) => i)).toString("base64")],
    ["70,000 bytes across slice seams", big.buffer, Buffer.from(big).toString("base64")],
  ])("%s", (_what, input, expected) => {
    expect(toBase64(input)).toBe(expected);
  });
});

describe("nativeFetch on the desktop", () => {
  test("sends lower-cased headers, joined repeats and a text body; maps the reply", async () => {
    const bridge = fake({ native_http_request: () => ({ status: 401, body: "{\"message\":\"no\"}" }) });
    const headers = new Headers([
      ["Authorization", "Basic x"],
      ["Accept", "a"],
      ["Accept", "b"],
    ]);
    const response = await nativeFetch("https://x.test/api", { method: "POST", headers, body: "{}" });
    expect(response.status).toBe(401);
    expect(response.ok).toBe(false);
    expect(await response.json()).toEqual({ message: "no" });
    expect(bridge.calls).toEqual([
      {
        cmd: "native_http_request",
        args: { url: "https://x.test/api", method: "POST", headers: { authorization: "Basic x", accept: "a, b" }, body: "{}" },
      },
    ]);
  });

  test.each([
    ["no init", undefined],
    ["a Blob body", { body: new Blob(["x"]) }],
  ])("with %s sends GET and no body", async (_what, init) => {
    const bridge = fake({ native_http_request: () => ({ status: 200, body: "ok" }) });
    await nativeFetch("https://x.test/", init);
    expect(bridge.calls[0]!.args).toEqual({ url: "https://x.test/", method: "GET", headers: {} });
  });

  test("a 204 reply becomes a bodiless response", async () => {
    fake({ native_http_request: () => ({ status: 204, body: "" }) });
    const response = await nativeFetch("https://x.test/");
    expect(response.status).toBe(204);
    expect(await response.text()).toBe("");
  });

  test("a reply that is not a proxied response is refused", async () => {
    fake({ native_http_request: () => ({ status: 200 }) });
    await expect(nativeFetch("https://x.test/")).rejects.toThrow(
      "The host's reply to native_http_request is not what was expected: body: Invalid input: expected string, received undefined",
    );
  });

  test("a host failure reaches the caller unchanged", async () => {
    fake({ native_http_request: () => Promise.reject("Couldn't reach https://x.test/: Could not resolve host") });
    await expect(nativeFetch("https://x.test/")).rejects.toThrow("Couldn't reach https://x.test/: Could not resolve host");
  });
});

describe("uploads on the desktop", () => {
  test("nativeBinaryUpload sends base64 bytes and its Content-Type wins", async () => {
    const bridge = fake({ native_binary_upload: () => ({ status: 201, body: "{}" }) });
    const response = await nativeBinaryUpload(
      "https://x.test/up",
      "PUT",
      { Authorization: "t", "content-type": "text/plain" },
      bytes("abc"),
      "image/png",
    );
    expect(response.status).toBe(201);
    expect(bridge.calls[0]).toEqual({
      cmd: "native_binary_upload",
      args: {
        url: "https://x.test/up",
        method: "PUT",
        headers: { Authorization: "t", "Content-Type": "image/png" },
        bodyBase64: "YWJj",
      },
    });
  });

  test("nativeMultipartUpload sends the file fields and adds no Content-Type", async () => {
    const bridge = fake({ native_multipart_upload: () => ({ status: 200, body: "[]" }) });
    await nativeMultipartUpload("https://x.test/att", { Authorization: "t" }, "file", "shot.png", "image/png", bytes("abc"));
    expect(bridge.calls[0]).toEqual({
      cmd: "native_multipart_upload",
      args: {
        url: "https://x.test/att",
        headers: { Authorization: "t" },
        fieldName: "file",
        fileName: "shot.png",
        mimeType: "image/png",
        fileBase64: "YWJj",
      },
    });
  });
});
