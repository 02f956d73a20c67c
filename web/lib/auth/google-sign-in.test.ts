// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { installFakeBridge } from "@/lib/host/fake-bridge";

const NOW = new Date("2026-03-01T10:00:00.000Z");

// The identity library is loaded once per page load, so each test gets a fresh module.
async function signIn() {
  const { signInWithGoogleProfile } = await import("./google-sign-in");
  return signInWithGoogleProfile(() => NOW);
}

type TokenReply = { access_token?: string; error?: string; error_description?: string };
type TokenError = { type?: string; message?: string };

function installIdentityLibrary(answer: (reply: (r: TokenReply) => void, fail: (e: TokenError) => void) => void) {
  const initTokenClient = vi.fn((config: { callback: (r: TokenReply) => void; error_callback: (e: TokenError) => void }) => ({
    requestAccessToken: () => answer(config.callback, config.error_callback),
  }));
  window.google = { accounts: { oauth2: { initTokenClient } } };
  return initTokenClient;
}

beforeEach(() => {
  vi.resetModules();
});
afterEach(() => {
  delete window.google;
  delete (window as { __TEVARION__?: unknown }).__TEVARION__;
  vi.unstubAllEnvs();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("Google sign-in in the desktop host", () => {
  test("builds the session from the host's profile", async () => {
    const bridge = installFakeBridge({
      google_sign_in: () => ({ name: "Ada Lovelace", given_name: "Ada", email: "ada@example.com", picture: null }),
    });
    await expect(signIn()).resolves.toEqual({
      name: "Ada Lovelace",
      givenName: "Ada",
      email: "ada@example.com",
      picture: null,
      plan: "Free",
      provider: "google",
      signedInAt: NOW.toISOString(),
    });
    expect(bridge.calls).toEqual([{ cmd: "google_sign_in", args: {} }]);
  });

  test("passes the host's failure text on unchanged", async () => {
    installFakeBridge({
      google_sign_in: () => {
        throw new Error("Sign-in timed out after 180 seconds.");
      },
    });
    await expect(signIn()).rejects.toThrow(/^Sign-in timed out after 180 seconds\.$/);
  });
});

describe("Google sign-in in a browser", () => {
  test("without a client id it is not configured", async () => {
    vi.stubEnv("NEXT_PUBLIC_GOOGLE_CLIENT_ID", "");
    await expect(signIn()).rejects.toThrow("Google Sign-In isn't configured (missing NEXT_PUBLIC_GOOGLE_CLIENT_ID).");
  });

  test.each([
    ["all fields", { name: "Ada Lovelace", given_name: "Ada", email: "ada@example.com", picture: "https://p/a.png" }, { name: "Ada Lovelace", givenName: "Ada", picture: "https://p/a.png" }],
    ["no given name: first word of the name", { name: "Ada Lovelace", email: "ada@example.com" }, { name: "Ada Lovelace", givenName: "Ada", picture: null }],
    ["no name: the e-mail and its local part", { email: "ada@example.com" }, { name: "ada@example.com", givenName: "ada", picture: null }],
  ])("profile with %s", async (_case, info, expected) => {
    vi.stubEnv("NEXT_PUBLIC_GOOGLE_CLIENT_ID", "client-1");
    const init = installIdentityLibrary((reply) => reply({ access_token: "tok-1" }));
    const fetchMock = vi.fn(async () => new Response(JSON.stringify(info), { status: 200 }));
    vi.stubGlobal("fetch", fetchMock);

    await expect(signIn()).resolves.toEqual({
      ...expected,
      email: "ada@example.com",
      plan: "Free",
      provider: "google",
      signedInAt: NOW.toISOString(),
    });
    expect(init.mock.calls[0][0]).toMatchObject({ client_id: "client-1", scope: "openid email profile" });
    expect(fetchMock).toHaveBeenCalledWith("https://www.googleapis.com/oauth2/v3/userinfo", {
      headers: { Authorization: "Bearer tok-1" },
    });
  });

  test.each<[string, Parameters<typeof installIdentityLibrary>[0], Response, string]>([
    ["a reply with an error", (reply) => reply({ error: "access_denied" }), new Response("{}"), "access_denied"],
    ["a reply without a token or error", (reply) => reply({}), new Response("{}"), "Google sign-in was cancelled."],
    ["a closed pop-up", (_r, fail) => fail({ type: "popup_closed" }), new Response("{}"), "Google sign-in was cancelled."],
    ["another error with a message", (_r, fail) => fail({ type: "unknown", message: "Blocked" }), new Response("{}"), "Blocked"],
    ["another error without one", (_r, fail) => fail({ type: "unknown" }), new Response("{}"), "Google sign-in failed."],
    ["a refused userinfo", (reply) => reply({ access_token: "t" }), new Response("{}", { status: 401 }), "Couldn't fetch your Google profile."],
    ["userinfo without e-mail", (reply) => reply({ access_token: "t" }), new Response(JSON.stringify({ name: "A" })), "Google didn't return an email address."],
  ])("fails on %s", async (_case, answer, userinfo, message) => {
    vi.stubEnv("NEXT_PUBLIC_GOOGLE_CLIENT_ID", "client-1");
    installIdentityLibrary(answer);
    vi.stubGlobal("fetch", vi.fn(async () => userinfo));
    await expect(signIn()).rejects.toThrow(message);
  });

  test("a library that fails to load is loaded again on the next try", async () => {
    vi.stubEnv("NEXT_PUBLIC_GOOGLE_CLIENT_ID", "client-1");
    const scripts: HTMLScriptElement[] = [];
    vi.spyOn(document.head, "appendChild").mockImplementation(<T extends Node>(node: T) => {
      scripts.push(node as unknown as HTMLScriptElement);
      return node;
    });
    const { signInWithGoogleProfile } = await import("./google-sign-in");

    const first = signInWithGoogleProfile();
    expect(scripts[0].src).toBe("https://accounts.google.com/gsi/client");
    expect(scripts[0].async).toBe(true);
    scripts[0].onerror?.(new Event("error"));
    await expect(first).rejects.toThrow("Couldn't load Google Sign-In. Check your connection and try again.");

    const second = signInWithGoogleProfile();
    expect(scripts).toHaveLength(2);
    scripts[1].onload?.(new Event("load"));
    await expect(second).rejects.toThrow("Google Identity Services loaded but is unavailable.");
  });
});
