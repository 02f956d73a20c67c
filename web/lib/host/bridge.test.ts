// @vitest-environment happy-dom
import { describe, expect, test } from "vitest";
import { z } from "zod";
import { fakeBridgePerTest } from "./fake-bridge";
import { invoke, isDesktopHost, listen } from "./bridge";
import { close, isMaximized, minimize, onResized, toggleMaximize } from "./window";

const fake = fakeBridgePerTest();

describe("bridge", () => {
  test("isDesktopHost follows the bridge object", () => {
    expect(isDesktopHost()).toBe(false);
    fake();
    expect(isDesktopHost()).toBe(true);
  });

  test("invoke resolves with the reply", async () => {
    const bridge = fake({ echo: (args) => ({ got: args }) });
    await expect(invoke("echo", { a: 1 })).resolves.toEqual({ got: { a: 1 } });
    expect(bridge.calls).toEqual([{ cmd: "echo", args: { a: 1 } }]);
  });

  test.each([
    ["an Error", () => Promise.reject(new Error("Couldn't read file x: No such file or directory"))],
    ["a bare text", () => Promise.reject("Couldn't read file x: No such file or directory")],
  ])("a failure given as %s rejects with an Error carrying the host's text", async (_kind, reject) => {
    fake();
    window.__TEVARION__!.invoke = reject;
    const failure = await invoke("read").catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(Error);
    expect((failure as Error).message).toBe("Couldn't read file x: No such file or directory");
  });

  test.each([
    ["an ArrayBuffer", () => new Uint8Array([1, 2, 3]).buffer],
    ["a typed array", () => new Uint8Array([1, 2, 3])],
  ])("bytes as %s go as they are, with their headers", async (_kind, make) => {
    const bridge = fake({ "plugin:fs|write_file": () => null });
    const bytes = make();
    await invoke("plugin:fs|write_file", bytes, { headers: { path: "evidence/x", options: "{}" } });
    expect(bridge.calls).toEqual([{ cmd: "plugin:fs|write_file", args: bytes, options: { headers: { path: "evidence/x", options: "{}" } } }]);
  });

  test("a Blob never reaches the host", async () => {
    const bridge = fake({ "plugin:fs|write_file": () => null });
    await expect(invoke("plugin:fs|write_file", new Blob(["x"]) as unknown as ArrayBuffer)).rejects.toThrow(TypeError);
    expect(bridge.calls).toEqual([]);
  });

  test("a reply schema types a good reply and refuses another shape, naming the command and the fault", async () => {
    const schema = z.object({ status: z.number(), body: z.string() });
    fake({ good: () => ({ status: 200, body: "" }), bad: () => ({ status: "200", body: "" }) });
    await expect(invoke("good", {}, { reply: schema })).resolves.toEqual({ status: 200, body: "" });
    await expect(invoke("bad", {}, { reply: schema })).rejects.toThrow(
      "The host's reply to bad is not what was expected: status: Invalid input: expected number, received string",
    );
  });

  test("the reply schema stays on this side: the host gets the headers alone", async () => {
    const bridge = fake({ "plugin:fs|write_file": () => null });
    await invoke("plugin:fs|write_file", new Uint8Array([1]), { headers: { path: "x" }, reply: z.null() });
    expect(bridge.calls[0].options).toEqual({ headers: { path: "x" } });
  });

  test("invoke outside the host rejects", async () => {
    await expect(invoke("anything")).rejects.toThrow("The desktop host is not available.");
  });
});

describe("window", () => {
  test.each([
    ["minimize", minimize, "plugin:window|minimize"],
    ["toggleMaximize", toggleMaximize, "plugin:window|toggle_maximize"],
    ["close", close, "plugin:window|close"],
  ])("%s asks the host for the main window", async (_name, run, cmd) => {
    const bridge = fake({ [cmd]: () => null });
    await run();
    expect(bridge.calls).toEqual([{ cmd, args: { label: "main" } }]);
  });

  test.each([
    [true, true],
    [false, false],
    [null, false],
  ])("isMaximized with reply %s gives %s", async (reply, expected) => {
    fake({ "plugin:window|is_maximized": () => reply });
    await expect(isMaximized()).resolves.toBe(expected);
  });

  test("resize events reach the handler until unlisten", async () => {
    const bridge = fake({ "plugin:event|listen": () => 7, "plugin:event|unlisten": () => null });
    let resizes = 0;
    const unlisten = await onResized(() => resizes++);
    const [subscribe] = bridge.calls;
    expect(subscribe.cmd).toBe("plugin:event|listen");
    expect(subscribe.args).toMatchObject({ event: "tevarion://resize", target: { kind: "Any" } });
    const handlerId = subscribe.args.handler as number;

    bridge.emit(handlerId, { event: "tevarion://resize", id: 7, payload: { width: 900, height: 700 } });
    expect(resizes).toBe(1);

    await unlisten();
    await unlisten();
    bridge.emit(handlerId, { event: "tevarion://resize", id: 7, payload: {} });
    expect(resizes).toBe(1);
    expect(bridge.callbacks.size).toBe(0);
    expect(bridge.calls.slice(1)).toEqual([
      { cmd: "plugin:event|unlisten", args: { event: "tevarion://resize", eventId: 7 } },
    ]);
  });

  test("a refused subscription leaves no callback behind", async () => {
    const bridge = fake({
      "plugin:event|listen": () => {
        throw new Error("Command plugin:event|listen not allowed by ACL");
      },
    });
    await expect(listen("tevarion://resize", () => {})).rejects.toThrow("not allowed by ACL");
    expect(bridge.callbacks.size).toBe(0);
  });
});
