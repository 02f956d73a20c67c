// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "./fake-bridge";
import { openExternalUrl } from "./external-url";

let bridge: FakeBridge | undefined;
afterEach(() => {
  bridge?.remove();
  bridge = undefined;
  vi.restoreAllMocks();
});

describe("openExternalUrl", () => {
  test("on the desktop hands the address to the opener and waits for it", async () => {
    bridge = installFakeBridge({ "plugin:opener|open_url": () => null });
    await openExternalUrl("https://id.example.com/manage/api-tokens");
    expect(bridge.calls).toEqual([{ cmd: "plugin:opener|open_url", args: { url: "https://id.example.com/manage/api-tokens" } }]);
  });

  test("in web mode opens a new tab without a referrer", async () => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    await openExternalUrl("https://trello.example/app-key");
    expect(open).toHaveBeenCalledWith("https://trello.example/app-key", "_blank", "noopener,noreferrer");
  });

  test.each([
    ["a file address", "file:///etc/passwd", "Not allowed to open file: addresses."],
    ["a script address", "javascript:alert(1)", "Not allowed to open javascript: addresses."],
    ["no address at all", "not a url", "Not a web address."],
  ])("refuses %s", async (_what, url, message) => {
    bridge = installFakeBridge({ "plugin:opener|open_url": () => null });
    await expect(openExternalUrl(url)).rejects.toThrow(message);
    expect(bridge.calls).toEqual([]);
  });
});
