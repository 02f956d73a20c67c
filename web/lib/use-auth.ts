"use client";

import { useCallback, useSyncExternalStore } from "react";
import { googleClientId, signInWithGoogleProfile } from "@/lib/auth/google-sign-in";
import { useMounted } from "@/lib/use-mounted";
import { reloadUserStores } from "@/lib/stores/reload-user-stores";
import {
  clearSession,
  getServerSessionSnapshot,
  getSessionSnapshot,
  localSession,
  subscribeSession,
  writeSession,
} from "@/lib/stores/session-store";

export function useAuth() {
  const user = useSyncExternalStore(subscribeSession, getSessionSnapshot, getServerSessionSnapshot);
  const mounted = useMounted();

  const continueLocally = useCallback(() => {
    writeSession(localSession());
    reloadUserStores();
  }, []);

  const signOut = useCallback(() => {
    clearSession();
    reloadUserStores();
  }, []);

  const signInWithGoogle = useCallback(async () => {
    const profile = await signInWithGoogleProfile();
    writeSession(profile);
    reloadUserStores();
  }, []);

  return {
    user: mounted ? user : null,
    loading: !mounted,
    googleAvailable: mounted && googleClientId() !== "",
    signInWithGoogle,
    continueLocally,
    signOut,
  };
}
