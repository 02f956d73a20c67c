import { z } from "zod";
import { invoke, isDesktopHost } from "@/lib/host/bridge";
import type { SessionProfile } from "@/lib/stores/session-store";
import { vendorUrl } from "@/lib/vendor-urls";

export function googleClientId(): string {
  return process.env.NEXT_PUBLIC_GOOGLE_CLIENT_ID ?? "";
}

// The profile the host's sign-in answers.
const googleProfileSchema = z.object({
  name: z.string(),
  given_name: z.string(),
  email: z.string(),
  picture: z.string().nullable(),
});

interface TokenReply {
  access_token?: string;
  error?: string;
  error_description?: string;
}

interface TokenClient {
  requestAccessToken(): void;
}

interface GoogleOAuth2 {
  initTokenClient(config: {
    client_id: string;
    scope: string;
    callback: (reply: TokenReply) => void;
    error_callback: (error: { type?: string; message?: string }) => void;
  }): TokenClient;
}

declare global {
  interface Window {
    google?: { accounts?: { oauth2?: GoogleOAuth2 } };
  }
}

export async function signInWithGoogleProfile(now: () => Date = () => new Date()): Promise<SessionProfile> {
  if (isDesktopHost()) {
    const profile = await invoke("google_sign_in", {}, { reply: googleProfileSchema });
    return {
      name: profile.name,
      givenName: profile.given_name,
      email: profile.email,
      picture: profile.picture,
      plan: "Free",
      provider: "google",
      signedInAt: now().toISOString(),
    };
  }
  const clientId = googleClientId();
  if (clientId === "") throw new Error("Google Sign-In isn't configured (missing NEXT_PUBLIC_GOOGLE_CLIENT_ID).");
  const oauth2 = await loadIdentityServices();
  const token = await requestAccessToken(oauth2, clientId);
  const response = await fetch(`${vendorUrl("googleApi")}/oauth2/v3/userinfo`, {
    headers: { Authorization: `Bearer ${token}` },
  });
  if (!response.ok) throw new Error("Couldn't fetch your Google profile.");
  const info = (await response.json()) as { name?: string; given_name?: string; email?: string; picture?: string };
  if (!info.email) throw new Error("Google didn't return an email address.");
  return {
    name: info.name || info.email,
    givenName: info.given_name || info.name?.split(" ")[0] || info.email.split("@")[0],
    email: info.email,
    picture: info.picture ?? null,
    plan: "Free",
    provider: "google",
    signedInAt: now().toISOString(),
  };
}

let loading: Promise<GoogleOAuth2> | null = null;

function loadIdentityServices(): Promise<GoogleOAuth2> {
  const present = window.google?.accounts?.oauth2;
  if (present) return Promise.resolve(present);
  loading ??= new Promise<GoogleOAuth2>((resolve, reject) => {
    const script = document.createElement("script");
    script.src = `${vendorUrl("googleAccounts")}/gsi/client`;
    script.async = true;
    script.onload = () => {
      const oauth2 = window.google?.accounts?.oauth2;
      if (oauth2) resolve(oauth2);
      else reject(new Error("Google Identity Services loaded but is unavailable."));
    };
    script.onerror = () => {
      // Forget the attempt so the next sign-in loads the script again.
      loading = null;
      script.remove();
      reject(new Error("Couldn't load Google Sign-In. Check your connection and try again."));
    };
    document.head.appendChild(script);
  });
  return loading;
}

function requestAccessToken(oauth2: GoogleOAuth2, clientId: string): Promise<string> {
  return new Promise((resolve, reject) => {
    const client = oauth2.initTokenClient({
      client_id: clientId,
      scope: "openid email profile",
      callback: (reply) => {
        if (reply.access_token) resolve(reply.access_token);
        else reject(new Error(reply.error_description || reply.error || "Google sign-in was cancelled."));
      },
      error_callback: (error) => {
        if (error.type === "popup_closed") reject(new Error("Google sign-in was cancelled."));
        else reject(new Error(error.message || "Google sign-in failed."));
      },
    });
    client.requestAccessToken();
  });
}
