"use client";

import { useSyncExternalStore } from "react";

function subscribe(listener: () => void) {
  window.addEventListener("online", listener);
  window.addEventListener("offline", listener);
  return () => {
    window.removeEventListener("online", listener);
    window.removeEventListener("offline", listener);
  };
}

// Online unless the platform says otherwise.
const readOnline = () => (typeof navigator.onLine === "boolean" ? navigator.onLine : true);

export function useOnline(): boolean {
  return useSyncExternalStore(subscribe, readOnline, () => true);
}
