// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from "vitest";

async function freshLoader() {
  vi.resetModules();
  return (await import("./logo")).loadLogoDataUrl;
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("loadLogoDataUrl", () => {
  test("reads the logo once as a data URL and shares it", async () => {
    const fetchMock = vi.fn(async () => new Response(new Blob([new Uint8Array([137, 80, 78, 71])], { type: "image/png" })));
    vi.stubGlobal("fetch", fetchMock);
    const load = await freshLoader();

    const first = await load();
    expect(first).toBe("data:image/png;base64,iVBORw==");
    expect(await load()).toBe(first);
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(fetchMock).toHaveBeenCalledWith("/tevarion-logo.png");
  });

  test.each([
    { what: "a network failure", reply: () => Promise.reject(new TypeError("Failed to fetch")) },
    { what: "a missing file", reply: async () => new Response("", { status: 404 }) },
  ])("$what gives null and is not retried", async ({ reply }) => {
    const fetchMock = vi.fn(reply);
    vi.stubGlobal("fetch", fetchMock);
    const load = await freshLoader();

    expect(await load()).toBeNull();
    expect(await load()).toBeNull();
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });
});
