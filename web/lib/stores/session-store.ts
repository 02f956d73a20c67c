import { LOCAL_USER_KEY } from "@/lib/storage/types";
import { createStore } from "./store";

export const AUTH_PROFILE_KEY = "tevarion:auth-profile";
export const HAS_LAUNCHED_KEY = "tevarion:has-launched";

export { LOCAL_USER_KEY };

export interface SessionProfile {
  name: string;
  givenName: string;
  email: string;
  picture: string | null;
  plan: string;
  provider: "local" | "google";
  signedInAt: string;
}

// Read from local storage at the first look, not at module load, so a page
// prerendered without a window reads it once it runs.
const session = createStore<SessionProfile | null>(null);
let read = false;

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
    session.set(parseSessionProfile(storage()?.getItem(AUTH_PROFILE_KEY) ?? null));
  }
  return session.get();
}

export function getServerSessionSnapshot(): SessionProfile | null {
  return null;
}

export const subscribeSession = session.subscribe;

export function writeSession(profile: SessionProfile): void {
  read = true;
  storage()?.setItem(AUTH_PROFILE_KEY, JSON.stringify(profile));
  session.set(profile);
}

export function clearSession(): void {
  read = true;
  storage()?.removeItem(AUTH_PROFILE_KEY);
  session.set(null);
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
