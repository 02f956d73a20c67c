// @vitest-environment happy-dom
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, test, vi } from "vitest";
import { JWT_TEXTS } from "@/lib/tools/jwt";
import { JwtDecoder } from "./jwt-decoder";

const SECRET = "s3cret";
const b64url = (value: unknown) => Buffer.from(JSON.stringify(value)).toString("base64url");

async function hs256(payload: Record<string, unknown>, secret = SECRET) {
  const signingInput = `${b64url({ alg: "HS256", typ: "JWT" })}.${b64url(payload)}`;
  const key = await crypto.subtle.importKey("raw", new TextEncoder().encode(secret), { name: "HMAC", hash: "SHA-256" }, false, ["sign"]);
  const signature = Buffer.from(await crypto.subtle.sign("HMAC", key, new TextEncoder().encode(signingInput))).toString("base64url");
  return `${signingInput}.${signature}`;
}

const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;
const badges = () => [...document.querySelectorAll("[data-slot=jwt-badges] > *")].map((badge) => badge.textContent);
const setToken = (value: string) => fireEvent.change(screen.getByRole("textbox", { name: "JWT token" }), { target: { value } });

function decode(token: string) {
  setToken(token);
  fireEvent.click(button("Decode"));
}

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("JwtDecoder", () => {
  test("badges and tiles are worked out against the decoding time", async () => {
    vi.useFakeTimers({ now: new Date("2026-07-07T09:00:00Z"), toFake: ["Date"] });
    const now = Date.now() / 1000;
    render(<JwtDecoder />);
    decode(await hs256({ sub: 42, role: "admin", exp: now + 90 * 60 }));
    expect(badges()).toEqual(["JWT format valid", "Token active", "Signature not verified", "Role: admin"]);
    expect(screen.getByText("Expires in 1h 30m")).toBeTruthy();
    expect(screen.getByText(String(now + 5400))).toBeTruthy();
    expect(screen.getByText("HS256")).toBeTruthy();
    expect(screen.getByLabelText("Shared secret")).toBeTruthy();

    decode(await hs256({ exp: now - 2 * 86_400 }));
    expect(badges()).toEqual(["JWT format valid", "Token expired", "Signature not verified"]);
    expect(screen.getByText("Expired 2 days ago")).toBeTruthy();
  });

  test("a verified outcome is shown only beside the token and key it checked", async () => {
    render(<JwtDecoder />);
    const token = await hs256({ sub: "a" });
    decode(token);
    fireEvent.change(screen.getByLabelText("Shared secret"), { target: { value: SECRET } });
    await act(async () => fireEvent.click(button("Verify")));
    await waitFor(() => expect(badges()).toContain("Signature valid"));
    expect(screen.getByText(/Signature is valid for the provided key\./)).toBeTruthy();

    // Another token in the box, not decoded yet: the old outcome is not its outcome.
    setToken(await hs256({ sub: "b" }, "other"));
    expect(badges()).toContain("Signature not verified");
    expect(screen.queryByText(/Signature is valid/)).toBeNull();

    // Back to the checked token: the outcome applies again.
    setToken(token);
    expect(badges()).toContain("Signature valid");

    fireEvent.change(screen.getByLabelText("Shared secret"), { target: { value: "wrong" } });
    expect(badges()).toContain("Signature not verified");
    await act(async () => fireEvent.click(button("Verify")));
    await waitFor(() => expect(badges()).toContain("Signature invalid"));
  });

  test("Verify checks the token whose claims are shown, never other text in the box", async () => {
    render(<JwtDecoder />);
    decode(await hs256({ sub: "forged" }, "attacker"));
    setToken(await hs256({ sub: "genuine" }));
    fireEvent.change(screen.getByLabelText("Shared secret"), { target: { value: SECRET } });
    await act(async () => fireEvent.click(button("Verify")));
    await waitFor(() => expect(badges()).toContain("Signature valid"));
    const shown = document.body.textContent ?? "";
    expect(shown).toContain('"sub": "genuine"');
    expect(shown).not.toContain("forged");
  });

  test("the HMAC guard refuses a PEM key", async () => {
    render(<JwtDecoder />);
    decode(await hs256({}));
    fireEvent.change(screen.getByLabelText("Shared secret"), { target: { value: "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----" } });
    await act(async () => fireEvent.click(button("Verify")));
    await waitFor(() => expect(screen.getByText(`⚠ ${JWT_TEXTS.hmacNeedsSecret}`)).toBeTruthy());
    expect(badges()).toContain("Signature not verified");
  });

  test.each([
    { header: { alg: "none" }, text: 'This token uses "alg": "none" — there is no signature to verify.' },
    { header: { alg: "EdDSA" }, text: 'Algorithm "EdDSA" isn\'t supported for local verification.' },
  ])("$header.alg has no key fields", ({ header, text }) => {
    render(<JwtDecoder />);
    decode(`${b64url(header)}.${b64url({})}.`);
    expect(screen.getByText(text)).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Verify" })).toBeNull();
  });

  test("a header without alg asks for a public key, and two parts cannot be verified", async () => {
    render(<JwtDecoder />);
    decode(`${b64url({ typ: "JWT" })}.${b64url({ sub: "x" })}`);
    expect(badges()[0]).toBe("JWT format valid");
    fireEvent.change(screen.getByLabelText("Public key (PEM or JWK JSON)"), { target: { value: "{}" } });
    await act(async () => fireEvent.click(button("Verify")));
    await waitFor(() => expect(screen.getByText(`⚠ ${JWT_TEXTS.noSignature}`)).toBeTruthy());
  });

  test("decoding failures show the red card", () => {
    render(<JwtDecoder />);
    decode("nodots");
    expect(screen.getByRole("alert").textContent).toBe(`Invalid JWT${JWT_TEXTS.format}`);
    decode(`${b64url({ alg: "HS256" })}.bm90IGpzb24`);
    expect(screen.getByRole("alert").textContent).toBe(`Invalid JWT${JWT_TEXTS.segments}`);
    fireEvent.click(button("Clear"));
    expect(screen.getByText("Paste a JWT token to inspect its claims.")).toBeTruthy();
  });

  test("offline: the notice shows and the JWKS fetch is off, pasting a key still works", async () => {
    let online = true;
    vi.spyOn(navigator, "onLine", "get").mockImplementation(() => online);
    render(<JwtDecoder />);
    decode(await hs256({}));
    act(() => {
      online = false;
      window.dispatchEvent(new Event("offline"));
    });
    expect(screen.getByText("No internet connection.")).toBeTruthy();
    const url = screen.getByLabelText("Or fetch the public key from a JWKS URL") as HTMLInputElement;
    expect(url.disabled).toBe(true);
    expect(button("Fetch & verify").disabled).toBe(true);
    expect(button("Fetch & verify").title).toBe("Internet connection is required to fetch a JWKS URL.");
    fireEvent.change(screen.getByLabelText("Shared secret"), { target: { value: SECRET } });
    await act(async () => fireEvent.click(button("Verify")));
    await waitFor(() => expect(badges()).toContain("Signature valid"));
    act(() => {
      online = true;
      window.dispatchEvent(new Event("online"));
    });
    expect(screen.queryByText("No internet connection.")).toBeNull();
  });
});
