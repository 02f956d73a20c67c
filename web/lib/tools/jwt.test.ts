import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { exportJWK, exportSPKI, generateKeyPair, SignJWT, type CryptoKey as JoseKey } from "jose";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import {
  chooseJwk,
  decodeJwt,
  fetchJwksAndVerify,
  JWT_TEXTS,
  jwksHttpErrorText,
  showJwt,
  summarizeJwt,
  verifyJwt,
  type Verification,
} from "./jwt";

const SECRET = "correct horse battery staple";
const CLAIMS = { sub: "user-42", role: "admin" };

const b64url = (value: unknown) => Buffer.from(JSON.stringify(value)).toString("base64url");
const unsigned = (header: unknown, payload: unknown = CLAIMS) => `${b64url(header)}.${b64url(payload)}`;

async function sign(alg: string, key: JoseKey | Uint8Array, header: Record<string, unknown> = {}) {
  return new SignJWT(CLAIMS).setProtectedHeader({ alg, ...header }).sign(key);
}

interface KeyMaterial {
  pem: string;
  jwk: Record<string, unknown>;
  privateKey: JoseKey;
}

async function keyMaterial(alg: string): Promise<KeyMaterial> {
  const { publicKey, privateKey } = await generateKeyPair(alg, { extractable: true });
  return { pem: await exportSPKI(publicKey), jwk: { ...(await exportJWK(publicKey)) }, privateKey };
}

const ASYMMETRIC = ["RS256", "RS384", "RS512", "PS256", "PS384", "PS512", "ES256", "ES384", "ES512"];
const keys = new Map<string, KeyMaterial>();

beforeAll(async () => {
  for (const alg of ASYMMETRIC) keys.set(alg, await keyMaterial(alg));
});

const valid: Verification = { kind: "valid" };
const invalid: Verification = { kind: "invalid" };
const error = (message: string): Verification => ({ kind: "error", message });

function tamper(token: string): string {
  const [header, , signature] = token.split(".");
  return `${header}.${b64url({ ...CLAIMS, role: "superuser" })}.${signature}`;
}

describe("decodeJwt", () => {
  test("segments in base64url without padding decode", () => {
    // "?>?" makes base64url's "_" in place of base64's "/".
    const token = `${b64url({ alg: "HS256", typ: "JWT" })}.${b64url({ q: "?>?", exp: 1 })}`;
    expect(token).toMatch(/_/);
    expect(token).not.toContain("=");
    expect(decodeJwt(`  ${token}  `)).toEqual({ kind: "success", header: { alg: "HS256", typ: "JWT" }, payload: { q: "?>?", exp: 1 } });
  });

  test.each([
    { what: "one part", token: "abc", outcome: { kind: "failure", error: JWT_TEXTS.format, clearsVerification: false } },
    { what: "blank", token: "   ", outcome: { kind: "empty" } },
    { what: "a segment that is not JSON", token: `${b64url({ alg: "HS256" })}.${Buffer.from("hello").toString("base64url")}`, outcome: { kind: "failure", error: JWT_TEXTS.segments, clearsVerification: true } },
    { what: "a segment that is not base64url", token: "!!!.e30", outcome: { kind: "failure", error: JWT_TEXTS.segments, clearsVerification: true } },
    { what: "claims that are not an object", token: `${b64url({ alg: "HS256" })}.${b64url([1, 2])}`, outcome: { kind: "failure", error: JWT_TEXTS.segments, clearsVerification: true } },
  ])("$what", ({ token, outcome }) => {
    expect(decodeJwt(token)).toEqual(outcome);
  });

  test("UTF-8 claims", () => {
    const token = `${b64url({ alg: "none" })}.${b64url({ name: "Zoë 日本" })}.`;
    expect(decodeJwt(token)).toMatchObject({ kind: "success", payload: { name: "Zoë 日本" } });
  });
});

describe("summarizeJwt", () => {
  const decodedAt = 1_751_848_200_000;
  test.each([
    { what: "active", payload: { exp: decodedAt / 1000 + 5400 }, expected: { expiresAt: decodedAt + 5_400_000, expired: false } },
    { what: "expired", payload: { exp: decodedAt / 1000 - 1 }, expected: { expiresAt: decodedAt - 1000, expired: true } },
    { what: "a text expiry is no expiry", payload: { exp: "1751848200" }, expected: {} },
    { what: "subject as number, role as text", payload: { sub: 7, role: "qa" }, expected: { subject: "7", role: "qa" } },
    { what: "a role that is not text", payload: { role: ["qa"], sub: { id: 1 } }, expected: {} },
  ])("$what", ({ payload, expected }) => {
    expect(summarizeJwt({}, payload, decodedAt)).toEqual(expected);
  });
});

describe("verifyJwt", () => {
  test.each(["HS256", "HS384", "HS512"])("%s with the shared secret", async (alg) => {
    const token = await sign(alg, new TextEncoder().encode(SECRET));
    expect(await verifyJwt(token, `  ${SECRET}\n`)).toEqual(valid);
    expect(await verifyJwt(token, "another secret")).toEqual(invalid);
    expect(await verifyJwt(tamper(token), SECRET)).toEqual(invalid);
  });

  test.each(ASYMMETRIC)("%s with the PEM key and the JWK", async (alg) => {
    const material = keys.get(alg)!;
    const token = await sign(alg, material.privateKey);
    expect(await verifyJwt(token, material.pem)).toEqual(valid);
    expect(await verifyJwt(token, JSON.stringify(material.jwk))).toEqual(valid);
    expect(await verifyJwt(tamper(token), material.pem)).toEqual(invalid);
    const other = await keyMaterial(alg);
    expect(await verifyJwt(token, other.pem)).toEqual(invalid);
  });

  test("a PEM key on one line still reads", async () => {
    const material = keys.get("ES256")!;
    const token = await sign("ES256", material.privateKey);
    expect(await verifyJwt(token, material.pem.replace(/\n/g, ""))).toEqual(valid);
  });

  test("an HMAC token signed with the public key's text is refused, not checked with it", async () => {
    const material = keys.get("RS256")!;
    const forged = await sign("HS256", new TextEncoder().encode(material.pem));
    expect(await verifyJwt(forged, material.pem)).toEqual(error(JWT_TEXTS.hmacNeedsSecret));
    expect(await verifyJwt(forged, JSON.stringify(material.jwk))).toEqual(error(JWT_TEXTS.hmacNeedsSecret));
  });

  test("an RS256 token with a plain secret is refused", async () => {
    const token = await sign("RS256", keys.get("RS256")!.privateKey);
    expect(await verifyJwt(token, SECRET)).toEqual(error(JWT_TEXTS.needsPublicKey));
  });

  test("a key of the wrong family fails with the platform's message", async () => {
    const token = await sign("ES256", keys.get("ES256")!.privateKey);
    const outcome = await verifyJwt(token, keys.get("RS256")!.pem);
    expect(outcome.kind).toBe("error");
  });

  test.each([
    { what: "two parts", token: unsigned({ alg: "HS256" }), key: SECRET, outcome: error(JWT_TEXTS.noSignature) },
    { what: "an empty signature", token: `${unsigned({ alg: "HS256" })}.`, key: SECRET, outcome: error(JWT_TEXTS.noSignature) },
    { what: "four parts", token: `${unsigned({ alg: "HS256" })}.a.b`, key: SECRET, outcome: error(JWT_TEXTS.noSignature) },
    { what: "an unreadable header", token: "e30x.e30.c2ln", key: SECRET, outcome: error(JWT_TEXTS.unreadableHeader) },
    {
      what: "alg none",
      token: `${unsigned({ alg: "none" })}.c2ln`,
      key: SECRET,
      outcome: { kind: "unsupported", message: 'Algorithm "none" doesn\'t use a signature to verify.' },
    },
    {
      what: "no alg",
      token: `${unsigned({ typ: "JWT" })}.c2ln`,
      key: SECRET,
      outcome: { kind: "unsupported", message: 'Algorithm "unknown" doesn\'t use a signature to verify.' },
    },
    {
      what: "an unknown alg",
      token: `${unsigned({ alg: "EdDSA" })}.c2ln`,
      key: SECRET,
      outcome: { kind: "unsupported", message: 'Algorithm "EdDSA" isn\'t supported for local verification.' },
    },
    {
      what: "a differently cased none",
      token: `${unsigned({ alg: "None" })}.c2ln`,
      key: SECRET,
      outcome: { kind: "unsupported", message: 'Algorithm "None" isn\'t supported for local verification.' },
    },
    { what: "a blank key", token: `${unsigned({ alg: "HS256" })}.c2ln`, key: "  \n", outcome: error(JWT_TEXTS.noKey) },
    { what: "broken JWK JSON", token: `${unsigned({ alg: "RS256" })}.c2ln`, key: '{"kty":', outcome: error(JWT_TEXTS.badJwk) },
    {
      what: "a PEM body that is not base64",
      token: `${unsigned({ alg: "RS256" })}.c2ln`,
      key: "-----BEGIN PUBLIC KEY-----\nnot*base64\n-----END PUBLIC KEY-----",
      outcome: error(JWT_TEXTS.badPem),
    },
  ])("$what", async ({ token, key, outcome }) => {
    expect(await verifyJwt(token, key)).toEqual(outcome);
  });
});

describe("the JWKS key choice", () => {
  const keysList = [{ kid: "a", alg: "RS256" }, { kid: "b", alg: "ES256" }, { kid: "c", alg: "ES256" }];
  test.each([
    { what: "by kid", header: { kid: "c", alg: "ES256" }, chosen: keysList[2] },
    { what: "by alg when no kid matches", header: { kid: "zzz", alg: "ES256" }, chosen: keysList[1] },
    { what: "the first when neither matches", header: { kid: "zzz", alg: "PS512" }, chosen: keysList[0] },
    { what: "the first without a header", header: undefined, chosen: keysList[0] },
    { what: "a kid that is not text is ignored", header: { kid: 3, alg: "ES256" }, chosen: keysList[1] },
  ])("$what", ({ header, chosen }) => {
    expect(chooseJwk(keysList, header)).toBe(chosen);
  });
});

describe("fetchJwksAndVerify against a loopback server", () => {
  let server: Server;
  let origin: string;
  const replies = new Map<string, { status: number; body: string }>();
  const asked: string[] = [];

  beforeAll(async () => {
    server = createServer((request, response) => {
      asked.push(`${request.method} ${request.url}`);
      const reply = replies.get(request.url ?? "") ?? { status: 404, body: "" };
      response.writeHead(reply.status, { "Content-Type": "application/json" });
      response.end(reply.body);
    });
    await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
    origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  });
  afterAll(() => new Promise<void>((resolve) => server.close(() => resolve())));

  test("the key with the token's kid is fetched and used", async () => {
    const rs = keys.get("RS256")!;
    const es = keys.get("ES256")!;
    replies.set("/ok/.well-known/jwks.json", {
      status: 200,
      body: JSON.stringify({ keys: [{ ...es.jwk, kid: "es", alg: "ES256" }, { ...rs.jwk, kid: "rs", alg: "RS256" }] }),
    });
    const url = `${origin}/ok/.well-known/jwks.json`;
    expect(await fetchJwksAndVerify(await sign("RS256", rs.privateKey, { kid: "rs" }), ` ${url} `)).toEqual(valid);
    // No kid match: the first key with the token's alg.
    expect(await fetchJwksAndVerify(await sign("RS256", rs.privateKey, { kid: "gone" }), url)).toEqual(valid);
    // Neither: the first key, which does not fit an RSA token.
    expect((await fetchJwksAndVerify(await sign("PS256", keys.get("PS256")!.privateKey), url)).kind).toBe("error");
    expect(asked).toContain("GET /ok/.well-known/jwks.json");
  });

  test.each([
    { what: "a server error", path: "/500", reply: { status: 500, body: "{}" }, outcome: error(jwksHttpErrorText(500)) },
    { what: "no keys", path: "/empty", reply: { status: 200, body: '{"keys":[]}' }, outcome: error(JWT_TEXTS.noMatchingKey) },
    { what: "keys that are not a list", path: "/odd", reply: { status: 200, body: '{"keys":{}}' }, outcome: error(JWT_TEXTS.noMatchingKey) },
  ])("$what", async ({ path, reply, outcome }) => {
    replies.set(path, reply);
    const token = await sign("RS256", keys.get("RS256")!.privateKey);
    expect(await fetchJwksAndVerify(token, `${origin}${path}`)).toEqual(outcome);
  });

  test("a body that is not JSON reports the parser's message", async () => {
    replies.set("/text", { status: 200, body: "<html>" });
    const outcome = await fetchJwksAndVerify(await sign("RS256", keys.get("RS256")!.privateKey), `${origin}/text`);
    expect(outcome.kind).toBe("error");
    expect(outcome.kind === "error" && outcome.message).not.toBe("");
  });

  test.each(["file:///etc/passwd", "ftp://127.0.0.1/jwks.json", "javascript:alert(1)", "not a url"])(
    "%s is not fetched",
    async (url) => {
      let called = false;
      const outcome = await fetchJwksAndVerify("a.b.c", url, async () => {
        called = true;
        return new Response("{}");
      });
      expect(outcome).toEqual(error(JWT_TEXTS.jwksScheme));
      expect(called).toBe(false);
    },
  );

  test("a refused connection is an error outcome", async () => {
    const closed = createServer();
    await new Promise<void>((resolve) => closed.listen(0, "127.0.0.1", resolve));
    const port = (closed.address() as AddressInfo).port;
    await new Promise<void>((resolve) => closed.close(() => resolve()));
    const outcome = await fetchJwksAndVerify("a.b.c", `http://127.0.0.1:${port}/jwks.json`);
    expect(outcome.kind).toBe("error");
  });
});

describe("showJwt", () => {
  test("prints the texts once and keeps only the claims the summary reads", () => {
    const payload = { sub: "u1", role: "qa", exp: 1, items: [1, 2] };
    const outcome = showJwt(`${b64url({ alg: "HS256" })}.${b64url(payload)}.sig`);
    expect(outcome).toEqual({
      kind: "success",
      shown: {
        header: { alg: "HS256" },
        claims: { sub: "u1", role: "qa", exp: 1 },
        claimsText: JSON.stringify(payload, null, 2),
        headerText: JSON.stringify({ alg: "HS256" }, null, 2),
        entireText: JSON.stringify({ header: { alg: "HS256" }, payload }, null, 2),
      },
    });
    expect(showJwt("nodots")).toEqual({ kind: "failure", error: JWT_TEXTS.format, clearsVerification: false });
  });
});
