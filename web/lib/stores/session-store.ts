export const AUTH_PROFILE_KEY = "tevarion:auth-profile";
export const HAS_LAUNCHED_KEY = "tevarion:has-launched";
export const LOCAL_USER_KEY = "local-guest";

export interface SessionProfile {
  name: string;
  givenName: string;
  email: string;
  picture: string | null;
  plan: string;
  provider: "local" | "google";
  signedInAt: string;
}

type Listener = () => void;

let cached: SessionProfile | null = null;
let read = false;
const listeners = new Set<Listener>();

// Anything that is not JSON with a non-empty name counts as no session; the
// stored text stays until the next session overwrites it.
export function parseSessionProfile(text: string | null): SessionProfile | null {
  if (text === null) return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof value !== "object" || value === null) return null;
  const name = (value as { name?: unknown }).name;
  return typeof name === "string" && name !== "" ? (value as SessionProfile) : null;
}

function storage(): Storage | null {
  try {
    return typeof window === "undefined" ? null : window.localStorage;
  } catch {
    return null;
  }
}

export function getSessionSnapshot(): SessionProfile | null {
  if (!read) {
    read = true;
    cached = parseSessionProfile(storage()?.getItem(AUTH_PROFILE_KEY) ?? null);
  }
  return cached;
}

export function getServerSessionSnapshot(): SessionProfile | null {
  return null;
}

export function subscribeSession(listener: Listener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

function notify() {
  for (const listener of [...listeners]) listener();
}

export function writeSession(profile: SessionProfile): void {
  cached = profile;
  read = true;
  storage()?.setItem(AUTH_PROFILE_KEY, JSON.stringify(profile));
  notify();
}

export function clearSession(): void {
  cached = null;
  read = true;
  storage()?.removeItem(AUTH_PROFILE_KEY);
  notify();
}

export function getCurrentUserKey(): string {
  const email = getSessionSnapshot()?.email;
  return email ? email : LOCAL_USER_KEY;
}

export function localSession(now: Date = new Date()): SessionProfile {
  return {
    name: "Guest",
    givenName: "",
    email: "",
    picture: null,
    plan: "Free",
    provider: "local",
    signedInAt: now.toISOString(),
  };
}

export function hasLaunchedBefore(): boolean {
  return storage()?.getItem(HAS_LAUNCHED_KEY) === "1";
}

export function markLaunched(): void {
  storage()?.setItem(HAS_LAUNCHED_KEY, "1");
}
