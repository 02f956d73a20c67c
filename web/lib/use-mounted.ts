"use client";

import { useSyncExternalStore } from "react";

const noSubscription = () => () => {};

// False while the page is prerendered or hydrating, true once it runs on the client.
export function useMounted(): boolean {
  return useSyncExternalStore(
    noSubscription,
    () => true,
    () => false,
  );
}
