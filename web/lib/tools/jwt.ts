import { nativeFetch } from "@/lib/host/native-http";
import { errorMessage } from "@/lib/error-message";

export type JsonObject = Record<string, unknown>;

export type DecodedJwt =
  | { kind: "none" }
  | { kind: "failure"; error: string }
  | { kind: "success"; shown: JwtShown; decodedAt: number };

export type Verification =
  | { kind: "none" }
  | { kind: "valid" }
  | { kind: "invalid" }
  | { kind: "error"; message: string }
  | { kind: "unsupported"; message: string };

type Family = "HMAC" | "RSASSA-PKCS1-v1_5" | "RSA-PSS" | "ECDSA";

interface AlgorithmParameters {
  family: Family;
  hash: "SHA-256" | "SHA-384" | "SHA-512";
  saltLength?: number;
  namedCurve?: "P-256" | "P-384" | "P-521";
}

export const JWT_ALGORITHMS: Readonly<Record<string, AlgorithmParameters>> = {
  HS256: { family: "HMAC", hash: "SHA-256" },
  HS384: { family: "HMAC", hash: "SHA-384" },
  HS512: { family: "HMAC", hash: "SHA-512" },
  RS256: { family: "RSASSA-PKCS1-v1_5", hash: "SHA-256" },
  RS384: { family: "RSASSA-PKCS1-v1_5", hash: "SHA-384" },
  RS512: { family: "RSASSA-PKCS1-v1_5", hash: "SHA-512" },
  PS256: { family: "RSA-PSS", hash: "SHA-256", saltLength: 32 },
  PS384: { family: "RSA-PSS", hash: "SHA-384", saltLength: 48 },
  PS512: { family: "RSA-PSS", hash: "SHA-512", saltLength: 64 },
  ES256: { family: "ECDSA", hash: "SHA-256", namedCurve: "P-256" },
  ES384: { family: "ECDSA", hash: "SHA-384", namedCurve: "P-384" },
  ES512: { family: "ECDSA", hash: "SHA-512", namedCurve: "P-521" },
};

export const isSupportedAlgorithm = (alg: string) => Object.hasOwn(JWT_ALGORITHMS, alg);

export const JWT_TEXTS = {
  format: "Expected the header.payload.signature format.",
  segments: "The header or payload segment isn't valid base64url-encoded JSON.",
  noSignature: "This token has no signature segment to verify.",
  unreadableHeader: "Couldn't read the header to determine the algorithm.",
  noKey: "Enter a secret, public key, or JWK.",
  badJwk: "That doesn't look like valid JWK JSON.",
  badPem: "Couldn't base64-decode that PEM key.",
  hmacNeedsSecret: "HMAC algorithms need a plain-text shared secret, not a PEM key or JWK.",
  needsPublicKey: "This algorithm needs a PEM public key or JWK, not a plain secret.",
  verifyFailed: "Verification failed.",
  jwksFailed: "Failed to fetch JWKS.",
  noMatchingKey: "No matching key found in that JWKS document.",
  jwksScheme: "The JWKS URL must be an http:// or https:// address.",
} as const;

export const noSignatureAlgorithmText = (alg: string | undefined) =>
  `Algorithm "${alg ?? "unknown"}" doesn't use a signature to verify.`;
export const unsupportedAlgorithmText = (alg: string) => `Algorithm "${alg}" isn't supported for local verification.`;
export const jwksHttpErrorText = (status: number) => `Failed to fetch JWKS (HTTP ${status}).`;

function base64ToBytes(base64: string): Uint8Array<ArrayBuffer> {
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let index = 0; index < binary.length; index++) bytes[index] = binary.charCodeAt(index);
  return bytes;
}

export function base64UrlToBytes(segment: string): Uint8Array<ArrayBuffer> {
  let base64 = segment.replace(/-/g, "+").replace(/_/g, "/");
  while (base64.length % 4 !== 0) base64 += "=";
  return base64ToBytes(base64);
}

export function decodeSegment(segment: string): unknown {
  return JSON.parse(new TextDecoder().decode(base64UrlToBytes(segment)));
}

const isJsonObject = (value: unknown): value is JsonObject =>
  typeof value === "object" && value !== null && !Array.isArray(value);

export type DecodeOutcome =
  | { kind: "empty" }
  // The verification is left alone only when the token is not even split.
  | { kind: "failure"; error: string; clearsVerification: boolean }
  | { kind: "success"; header: JsonObject; payload: JsonObject };

export function decodeJwt(token: string): DecodeOutcome {
  const trimmed = token.trim();
  if (trimmed === "") return { kind: "empty" };
  const parts = trimmed.split(".");
  if (parts.length < 2) return { kind: "failure", error: JWT_TEXTS.format, clearsVerification: false };
  try {
    const header = decodeSegment(parts[0]);
    const payload = decodeSegment(parts[1]);
    // Claims and header must be objects: anything else is no token at all.
    if (!isJsonObject(header) || !isJsonObject(payload)) throw new Error("not an object");
    return { kind: "success", header, payload };
  } catch {
    return { kind: "failure", error: JWT_TEXTS.segments, clearsVerification: true };
  }
}

// What the decoder shows of a token, worked out once: the texts, and only
// the claims the summary reads, so a huge token's claims never cross from
// the worker as objects.
export interface JwtShown {
  header: JsonObject;
  claims: JsonObject;
  claimsText: string;
  headerText: string;
  entireText: string;
}

export type ShowOutcome = Exclude<DecodeOutcome, { kind: "success" }> | { kind: "success"; shown: JwtShown };

const SUMMARY_CLAIMS = ["exp", "sub", "role"];

export function showJwt(token: string): ShowOutcome {
  const outcome = decodeJwt(token);
  if (outcome.kind !== "success") return outcome;
  const { header, payload } = outcome;
  const claims: JsonObject = {};
  for (const name of SUMMARY_CLAIMS) if (Object.hasOwn(payload, name)) claims[name] = payload[name];
  return {
    kind: "success",
    shown: {
      header,
      claims,
      claimsText: JSON.stringify(payload, null, 2),
      headerText: JSON.stringify(header, null, 2),
      entireText: JSON.stringify({ header, payload }, null, 2),
    },
  };
}

export const headerAlgorithm = (header: unknown): string | undefined =>
  isJsonObject(header) && typeof header.alg === "string" ? header.alg : undefined;

type ParsedKey =
  | { kind: "jwk"; jwk: JsonWebKey }
  | { kind: "spki"; bytes: Uint8Array<ArrayBuffer> }
  | { kind: "secret"; secret: string };

class VerifyError extends Error {}

function parseKey(keyText: string): ParsedKey {
  const text = keyText.trim();
  if (text === "") throw new VerifyError(JWT_TEXTS.noKey);
  if (text.startsWith("{")) {
    try {
      return { kind: "jwk", jwk: JSON.parse(text) as JsonWebKey };
    } catch {
      throw new VerifyError(JWT_TEXTS.badJwk);
    }
  }
  if (text.includes("-----BEGIN")) {
    const body = text
      .replace(/-----BEGIN[^\r\n-]*-----/, "")
      .replace(/-----END[^\r\n-]*-----/, "")
      .replace(/\s+/g, "");
    try {
      return { kind: "spki", bytes: base64ToBytes(body) };
    } catch {
      throw new VerifyError(JWT_TEXTS.badPem);
    }
  }
  return { kind: "secret", secret: text };
}

async function importVerifyKey(params: AlgorithmParameters, key: ParsedKey, subtle: SubtleCrypto): Promise<CryptoKey> {
  if (params.family === "HMAC") {
    if (key.kind !== "secret") throw new VerifyError(JWT_TEXTS.hmacNeedsSecret);
    return subtle.importKey("raw", new TextEncoder().encode(key.secret), { name: "HMAC", hash: params.hash }, false, ["verify"]);
  }
  if (key.kind === "secret") throw new VerifyError(JWT_TEXTS.needsPublicKey);
  const algorithm =
    params.family === "ECDSA"
      ? { name: "ECDSA", namedCurve: params.namedCurve as string }
      : { name: params.family, hash: params.hash };
  return key.kind === "jwk"
    ? subtle.importKey("jwk", key.jwk, algorithm, false, ["verify"])
    : subtle.importKey("spki", key.bytes, algorithm, false, ["verify"]);
}

function verifyParameters(params: AlgorithmParameters): AlgorithmIdentifier | RsaPssParams | EcdsaParams {
  if (params.family === "RSA-PSS") return { name: "RSA-PSS", saltLength: params.saltLength as number };
  if (params.family === "ECDSA") return { name: "ECDSA", hash: params.hash };
  return { name: params.family };
}


// The algorithm comes from the token, but the key decides what it may be:
// an HMAC token never takes a public key as its secret (the classic
// algorithm-confusion forgery), and "none" is never accepted.
export async function verifyJwt(token: string, keyText: string, subtle: SubtleCrypto = crypto.subtle): Promise<Verification> {
  const parts = token.trim().split(".");
  if (parts.length !== 3 || parts[2] === "") return { kind: "error", message: JWT_TEXTS.noSignature };
  let header: unknown;
  try {
    header = decodeSegment(parts[0]);
  } catch {
    return { kind: "error", message: JWT_TEXTS.unreadableHeader };
  }
  const alg = headerAlgorithm(header);
  if (alg === undefined || alg === "none") return { kind: "unsupported", message: noSignatureAlgorithmText(alg) };
  if (!isSupportedAlgorithm(alg)) return { kind: "unsupported", message: unsupportedAlgorithmText(alg) };
  const params = JWT_ALGORITHMS[alg];

  let key: ParsedKey;
  try {
    key = parseKey(keyText);
  } catch (error) {
    return { kind: "error", message: errorMessage(error, JWT_TEXTS.verifyFailed) };
  }
  try {
    const cryptoKey = await importVerifyKey(params, key, subtle);
    const signature = base64UrlToBytes(parts[2]);
    const signed = new TextEncoder().encode(`${parts[0]}.${parts[1]}`);
    const valid = await subtle.verify(verifyParameters(params), cryptoKey, signature, signed);
    return { kind: valid ? "valid" : "invalid" };
  } catch (error) {
    return { kind: "error", message: errorMessage(error, JWT_TEXTS.verifyFailed) };
  }
}

// By `kid` when the header has a text one, else the first with the header's
// `alg`, else the first key.
export function chooseJwk(keys: readonly unknown[], header: unknown): unknown {
  const kid = isJsonObject(header) && typeof header.kid === "string" ? header.kid : undefined;
  const alg = headerAlgorithm(header) ?? "";
  const field = (key: unknown, name: string) => (isJsonObject(key) ? key[name] : undefined);
  if (kid !== undefined) {
    const byKid = keys.find((key) => field(key, "kid") === kid);
    if (byKid !== undefined) return byKid;
  }
  return keys.find((key) => field(key, "alg") === alg) ?? keys[0];
}

export type JwksFetcher = (url: string, init: { method: string }) => Promise<Response>;

function tokenHeader(token: string): unknown {
  try {
    return decodeSegment(token.trim().split(".")[0]);
  } catch {
    return undefined;
  }
}

// On the desktop the request goes through the host, so a key server that
// sends no CORS headers can still be read.
export async function fetchJwksAndVerify(
  token: string,
  url: string,
  fetcher: JwksFetcher = nativeFetch,
  subtle: SubtleCrypto = crypto.subtle,
): Promise<Verification> {
  let key: unknown;
  try {
    const address = url.trim();
    let protocol = "";
    try {
      protocol = new URL(address).protocol;
    } catch {
      // Reported just below.
    }
    if (protocol !== "http:" && protocol !== "https:") throw new VerifyError(JWT_TEXTS.jwksScheme);
    const response = await fetcher(address, { method: "GET" });
    if (!response.ok) throw new VerifyError(jwksHttpErrorText(response.status));
    const document: unknown = JSON.parse(await response.text());
    const keys = isJsonObject(document) && Array.isArray(document.keys) ? document.keys : [];
    key = chooseJwk(keys, tokenHeader(token));
    if (key === undefined) throw new VerifyError(JWT_TEXTS.noMatchingKey);
  } catch (error) {
    return { kind: "error", message: errorMessage(error, JWT_TEXTS.jwksFailed) };
  }
  return verifyJwt(token, JSON.stringify(key), subtle);
}

export interface JwtSummary {
  alg?: string;
  expiresAt?: number;
  expired?: boolean;
  subject?: string;
  role?: string;
}

export function summarizeJwt(header: JsonObject, payload: JsonObject, decodedAt: number): JwtSummary {
  const summary: JwtSummary = {};
  if (typeof header.alg === "string") summary.alg = header.alg;
  if (typeof payload.exp === "number" && Number.isFinite(payload.exp)) {
    summary.expiresAt = payload.exp * 1000;
    summary.expired = summary.expiresAt < decodedAt;
  }
  if (typeof payload.sub === "string" || typeof payload.sub === "number") summary.subject = String(payload.sub);
  if (typeof payload.role === "string") summary.role = payload.role;
  return summary;
}
