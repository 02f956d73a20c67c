"use client";

import { ShieldAlertIcon, ShieldCheckIcon, ShieldIcon, WifiOffIcon } from "lucide-react";
import { useMemo, useRef, useState, type ReactNode } from "react";
import { CopyButton } from "@/components/common/copy-button";
import { Field } from "@/components/ui/field";
import { Badge } from "@/components/ui/badge";
import { Button } from "@/components/ui/button";
import { Input } from "@/components/ui/input";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { formatDateTime } from "@/lib/format";
import {
  fetchJwksAndVerify,
  isSupportedAlgorithm,
  showJwt,
  summarizeJwt,
  unsupportedAlgorithmText,
  verifyJwt,
  type DecodedJwt,
  type ShowOutcome,
  type Verification,
} from "@/lib/tools/jwt";
import { joinHeld } from "@/lib/tools/held-text";
import { runInWorker, runsOffThread } from "@/lib/tools/text-work";
import { ON_DEMAND_CHARS, previewText } from "@/lib/tools/text-preview";
import { relativeTimeFrom } from "@/lib/tools/relative-time";
import { cn } from "@/lib/utils";
import { HeldTextArea } from "./held-text-area";
import { ClearButton, OnDemandNote, PreviewNote, ToolTextArea } from "./tool-controls";
import { useHeldText } from "./use-held-text";
import { useOnline } from "./use-online";

const SAMPLE_TOKEN = "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiIxMjM0NTY3ODkwIiwicm9sZSI6ImFkbWluIn0.signature";
const NOT_VERIFIED_TIP =
  "Verification runs fully offline once you provide the secret or public key below. Only the optional JWKS URL lookup needs internet access.";
const OFFLINE_FETCH_TITLE = "Internet connection is required to fetch a JWKS URL.";

// An outcome belongs to the token and key it checked: once either changes it
// is no longer shown, so an old "valid" never stands beside another token.
// The token checked is always the one whose claims are shown: Verify with
// other text in the box decodes that text first.
interface CheckedVerification {
  token: string;
  keyText: string;
  jwksUrl: string | null;
  result: Verification;
}

const NONE: Verification = { kind: "none" };

export function JwtDecoder() {
  const online = useOnline();
  const [token, setToken] = useState("");
  // A long paste keeps most of the token out of the box; `whole` is all of it.
  const held = useHeldText(setToken);
  const whole = useMemo(() => joinHeld(token, held.rest), [token, held.rest]);
  const [decoded, setDecoded] = useState<DecodedJwt>({ kind: "none" });
  const [decodedToken, setDecodedToken] = useState("");
  const [keyText, setKeyText] = useState("");
  const [jwksUrl, setJwksUrl] = useState("");
  const [checked, setChecked] = useState<CheckedVerification | null>(null);
  const [running, setRunning] = useState<"verify" | "fetch" | null>(null);
  const [decoding, setDecoding] = useState(false);
  // Bumped by every decode and by Clear, so a late answer never lands.
  const serial = useRef(0);
  // Trimmed when asked and once per change of the text: a held token is
  // megabytes, too many to copy on every keystroke.
  const tokenText = useMemo(() => {
    let trimmed: string | null = null;
    return () => (trimmed ??= whole.trim());
  }, [whole]);
  // The first non-space character is found at once, without a copy.
  const blank = useMemo(() => !/\S/.test(token) && !/\S/.test(held.rest), [token, held.rest]);

  const verification =
    checked !== null &&
    checked.token === decodedToken &&
    tokenText() === decodedToken &&
    checked.keyText === keyText &&
    (checked.jwksUrl === null || checked.jwksUrl === jwksUrl.trim())
      ? checked.result
      : NONE;

  // Whether the box now holds a decoded token. A huge token is decoded in
  // the worker; a normal one at once.
  async function decode(): Promise<boolean> {
    const id = ++serial.current;
    let outcome: ShowOutcome;
    if (runsOffThread(whole)) {
      setDecoding(true);
      try {
        outcome = await runInWorker({ kind: "jwt", token: whole });
      } finally {
        if (id === serial.current) setDecoding(false);
      }
      if (id !== serial.current) return false;
    } else {
      outcome = showJwt(whole);
    }
    if (outcome.kind === "empty") return false;
    if (outcome.kind === "failure") {
      if (outcome.clearsVerification) setChecked(null);
      setDecoded({ kind: "failure", error: outcome.error });
      return false;
    }
    setChecked(null);
    setDecodedToken(tokenText());
    setDecoded({ kind: "success", shown: outcome.shown, decodedAt: Date.now() });
    return true;
  }

  async function check(kind: "verify" | "fetch") {
    const text = tokenText();
    if (text !== decodedToken && !(await decode())) return;
    const key = keyText;
    const url = jwksUrl.trim();
    setRunning(kind);
    try {
      const result = kind === "verify" ? await verifyJwt(text, key) : await fetchJwksAndVerify(text, url);
      setChecked({ token: text, keyText: key, jwksUrl: kind === "fetch" ? url : null, result });
    } finally {
      setRunning(null);
    }
  }

  return (
    <div className="flex flex-col gap-4">
      {!online && (
        <div role="status" className="flex items-start gap-2 rounded-md border border-warning/30 bg-warning/10 p-3 text-sm text-warning">
          <WifiOffIcon className="mt-0.5 size-4 shrink-0" aria-hidden="true" />
          <p>
            <strong>No internet connection.</strong> Internet connection is required to fetch a public key from a JWKS URL. Decoding, and
            verifying with a secret or public key you paste in yourself, both work fully offline.
          </p>
        </div>
      )}
      <HeldTextArea
        aria-label="JWT token"
        rows={3}
        mono
        className="break-all"
        placeholder={SAMPLE_TOKEN}
        value={token}
        aria-invalid={decoded.kind === "failure" || undefined}
        held={held}
        onText={setToken}
        noteClassName="-mt-2"
      />
      {whole.length > ON_DEMAND_CHARS && <OnDemandNote />}
      <div className="flex flex-wrap items-center gap-2">
        <Button size="sm" disabled={blank || decoding} onClick={() => void decode()}>
          Decode
        </Button>
        <ClearButton
          disabled={whole === "" && decoded.kind === "none"}
          onClear={() => {
            serial.current++;
            setDecoding(false);
            held.clear();
            setToken("");
            setDecoded({ kind: "none" });
          }}
        />
      </div>

      {decoded.kind === "none" && (
        <div className="rounded-lg border border-dashed border-border p-6 text-center">
          <p className="text-sm font-medium">Paste a JWT token to inspect its claims.</p>
          <p className="mt-1 text-sm text-muted-foreground">Useful for validating authentication, roles, expiration, and permissions during testing.</p>
        </div>
      )}
      {decoded.kind === "failure" && (
        <div role="alert" className="rounded-lg border border-destructive/30 bg-destructive/10 p-4 text-sm">
          <p className="font-medium text-destructive">Invalid JWT</p>
          <p className="mt-1 break-words text-destructive/90">{decoded.error}</p>
        </div>
      )}
      {decoded.kind === "success" && (
        <DecodedView
          decoded={decoded}
          verification={verification}
          online={online}
          keyText={keyText}
          onKeyText={(text) => {
            setKeyText(text);
            setChecked(null);
          }}
          jwksUrl={jwksUrl}
          onJwksUrl={setJwksUrl}
          running={running}
          onVerify={() => void check("verify")}
          onFetch={() => void check("fetch")}
        />
      )}

      <p className="flex items-start gap-2 text-xs text-muted-foreground">
        <ShieldCheckIcon className="mt-0.5 size-4 shrink-0 text-success" aria-hidden="true" />
        <span>
          Decoding always runs locally. Signature verification only runs if you provide a secret or public key, and stays local too — the only
          network request this tool ever makes is the optional JWKS URL lookup you trigger yourself. Nothing else leaves your machine.
        </span>
      </p>
    </div>
  );
}

interface DecodedViewProps {
  decoded: Extract<DecodedJwt, { kind: "success" }>;
  verification: Verification;
  online: boolean;
  keyText: string;
  onKeyText: (text: string) => void;
  jwksUrl: string;
  onJwksUrl: (text: string) => void;
  running: "verify" | "fetch" | null;
  onVerify: () => void;
  onFetch: () => void;
}

function Tile({ label, children, className }: { label: string; children: ReactNode; className?: string }) {
  return (
    <div className="min-w-0 rounded-md border border-border p-3">
      <p className="text-xs text-muted-foreground">{label}</p>
      <p className={cn("truncate text-sm font-medium", className)}>{children}</p>
    </div>
  );
}

function DecodedView(props: DecodedViewProps) {
  const { decoded, verification } = props;
  const { shown } = decoded;
  const summary = summarizeJwt(shown.header, shown.claims, decoded.decodedAt);
  const expiryShown = summary.expiresAt !== undefined && !Number.isNaN(new Date(summary.expiresAt).getTime());

  return (
    <div className="flex flex-col gap-4">
      <div data-slot="jwt-badges" className="flex flex-wrap items-center gap-2">
        <Badge className="whitespace-normal" tone="success">JWT format valid</Badge>
        {summary.expired !== undefined && (
          <Badge className="whitespace-normal" tone={summary.expired ? "destructive" : "success"}>{summary.expired ? "Token expired" : "Token active"}</Badge>
        )}
        {verification.kind === "valid" && <Badge className="whitespace-normal" tone="success">Signature valid</Badge>}
        {verification.kind === "invalid" && <Badge className="whitespace-normal" tone="destructive">Signature invalid</Badge>}
        {verification.kind !== "valid" && verification.kind !== "invalid" && (
          <Tooltip>
            <TooltipTrigger render={<Badge className="whitespace-normal" tone="warning" tabIndex={0} />}>Signature not verified</TooltipTrigger>
            <TooltipContent className="max-w-72">{NOT_VERIFIED_TIP}</TooltipContent>
          </Tooltip>
        )}
        {summary.role !== undefined && <Badge className="whitespace-normal" tone="success">Role: {summary.role}</Badge>}
      </div>

      <div data-slot="jwt-tiles" className="grid gap-2 @md:grid-cols-2 @2xl:grid-cols-3">
        {summary.alg !== undefined && <Tile label="Algorithm">{summary.alg}</Tile>}
        {expiryShown && summary.expiresAt !== undefined && (
          <>
            <Tile label="Expires">{formatDateTime(summary.expiresAt)}</Tile>
            <Tile label="Status" className={summary.expired ? "text-destructive" : "text-success"}>
              {summary.expired ? "Expired " : "Expires "}
              {relativeTimeFrom(summary.expiresAt, decoded.decodedAt)}
            </Tile>
          </>
        )}
        {summary.expiresAt !== undefined && <Tile label="Expires (epoch)">{String(Math.floor(summary.expiresAt / 1000))}</Tile>}
        {summary.subject !== undefined && <Tile label="Subject">{summary.subject}</Tile>}
        {summary.role !== undefined && <Tile label="Role">{summary.role}</Tile>}
      </div>

      <VerifyBox {...props} alg={summary.alg} />

      <JsonBlock title="Claims" text={shown.claimsText} copyLabel="Copy Claims" className="max-h-64" />
      <JsonBlock title="Header" text={shown.headerText} copyLabel="Copy Header" className="max-h-28" />
      <div>
        <CopyButton text={shown.entireText} label="Copy entire JSON" />
      </div>
    </div>
  );
}

// Copy takes the whole text; the block shows its head.
function JsonBlock({ title, text, copyLabel, className }: { title: string; text: string; copyLabel: string; className: string }) {
  const preview = useMemo(() => previewText(text), [text]);
  return (
    <section aria-label={title} className="flex flex-col gap-2">
      <div className="flex items-center justify-between gap-2">
        <h3 className="text-sm font-medium">{title}</h3>
        <CopyButton text={text} label={copyLabel} />
      </div>
      <pre className={cn("overflow-auto rounded-md border border-border bg-muted/40 p-3 font-mono text-xs break-all whitespace-pre-wrap", className)}>
        {preview.text}
      </pre>
      <PreviewNote preview={preview} />
    </section>
  );
}

function VerifyBox({ alg, verification, online, keyText, onKeyText, jwksUrl, onJwksUrl, running, onVerify, onFetch }: DecodedViewProps & { alg?: string }) {
  let body: ReactNode;
  if (alg !== undefined && !isSupportedAlgorithm(alg)) {
    body = (
      <p className="text-sm text-muted-foreground">
        {alg === "none" ? 'This token uses "alg": "none" — there is no signature to verify.' : unsupportedAlgorithmText(alg)}
      </p>
    );
  } else {
    const hmac = alg?.startsWith("HS") ?? false;
    body = (
      <>
        <Field className="gap-1.5" label={hmac ? "Shared secret" : "Public key (PEM or JWK JSON)"}>
          {({ id }) => (
            <ToolTextArea
              id={id}
              rows={3}
              mono
              className="break-all"
              placeholder={hmac ? "Enter the shared secret" : "-----BEGIN PUBLIC KEY-----"}
              value={keyText}
              onChange={(event) => onKeyText(event.target.value)}
            />
          )}
        </Field>
        <div>
          <Button size="sm" disabled={keyText.trim() === "" || running !== null} onClick={onVerify}>
            <ShieldIcon />
            {running === "verify" ? "Verifying…" : "Verify"}
          </Button>
        </div>
        <Field className="gap-1.5" label="Or fetch the public key from a JWKS URL">
          {({ id }) => (
            <div className="flex flex-wrap items-center gap-2">
              <Input
                id={id}
                className="min-w-48 flex-1 font-mono"
                placeholder="https://example.com/.well-known/jwks.json"
                value={jwksUrl}
                disabled={!online}
                onChange={(event) => onJwksUrl(event.target.value)}
              />
              <Button
                size="sm"
                variant="outline"
                disabled={!online || jwksUrl.trim() === "" || running !== null}
                title={online ? undefined : OFFLINE_FETCH_TITLE}
                onClick={onFetch}
              >
                {running === "fetch" ? "Fetching…" : "Fetch & verify"}
              </Button>
            </div>
          )}
        </Field>
        {!online && <p className="text-xs text-muted-foreground">Fetching a JWKS URL needs internet access. Pasting the secret or public key above works offline.</p>}
        <VerificationLine verification={verification} />
      </>
    );
  }
  return (
    <section aria-label="Verify signature" className="flex flex-col gap-3 rounded-lg border border-border p-4">
      <h3 className="text-sm font-medium">Verify signature</h3>
      {body}
    </section>
  );
}

function VerificationLine({ verification }: { verification: Verification }) {
  if (verification.kind === "valid") {
    return (
      <p data-slot="verification" className="flex items-center gap-1.5 text-sm text-success">
        <ShieldCheckIcon className="size-4" aria-hidden="true" /> Signature is valid for the provided key.
      </p>
    );
  }
  if (verification.kind === "invalid") {
    return (
      <p data-slot="verification" className="flex items-center gap-1.5 text-sm text-destructive">
        <ShieldAlertIcon className="size-4" aria-hidden="true" /> Signature does not match the provided key.
      </p>
    );
  }
  if (verification.kind === "none") return null;
  return (
    <p data-slot="verification" className="text-sm break-words text-warning">
      ⚠ {verification.message}
    </p>
  );
}
