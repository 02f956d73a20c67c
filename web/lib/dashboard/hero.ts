import { formatDateTime } from "@/lib/format";
import type { SessionProfile } from "@/lib/stores/session-store";

// The local guest has no given name, and so no comma either.
export function welcomeHeading(profile: Pick<SessionProfile, "givenName"> | null): string {
  const name = profile?.givenName?.trim() ?? "";
  return name === "" ? "Welcome back" : `Welcome back, ${name}`;
}

export function lastLoginLine(profile: Pick<SessionProfile, "signedInAt"> | null): string | null {
  if (!profile || Number.isNaN(Date.parse(profile.signedInAt))) return null;
  return `Last login ${formatDateTime(profile.signedInAt)}`;
}
