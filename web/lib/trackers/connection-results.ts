// The last "Test Connection" result per tracker, kept for the life of the page
// load so it survives switching tabs and trackers. Nothing of it is stored.
import { registerUserStoreReload } from "@/lib/stores/reload-user-stores";
import { createStore, type Listener } from "@/lib/stores/store";
import { INTEGRATION_PROVIDER_IDS, type IntegrationProviderId } from "./types";

export interface ConnectionResult {
  ok: boolean;
  message: string;
}

export type TrackerStatus = "connected" | "failed" | "unverified" | "not-configured";

const results = new Map<IntegrationProviderId, ConnectionResult>();
// Bumped whenever a result is cleared, so a test that was started for an
// older record cannot report on the newer one.
const tickets = new Map<IntegrationProviderId, number>();
// Bumped by every change: the snapshot components subscribe to.
const version = createStore(0);

function changed(): void {
  version.update((current) => current + 1);
}

export function getConnectionResult(id: IntegrationProviderId): ConnectionResult | undefined {
  return results.get(id);
}

export function clearConnectionResult(id: IntegrationProviderId): void {
  tickets.set(id, (tickets.get(id) ?? 0) + 1);
  if (results.delete(id)) changed();
}

// Clears the result and returns the ticket the finished test must present.
export function beginConnectionTest(id: IntegrationProviderId): number {
  clearConnectionResult(id);
  return tickets.get(id) ?? 0;
}

export function finishConnectionTest(id: IntegrationProviderId, ticket: number, result: ConnectionResult): void {
  if ((tickets.get(id) ?? 0) !== ticket) return;
  results.set(id, result);
  changed();
}

export function subscribeConnectionResults(listener: Listener): () => void {
  return version.subscribe(listener);
}

export const getConnectionResultsVersion = version.get;

export function trackerStatus(configured: boolean, result: ConnectionResult | undefined): TrackerStatus {
  if (!configured) return "not-configured";
  if (!result) return "unverified";
  return result.ok ? "connected" : "failed";
}

// A result speaks of the credentials it was tested with; after a change of
// user those are another user's, so every result (and any test still
// running) is dropped.
registerUserStoreReload(() => {
  for (const id of INTEGRATION_PROVIDER_IDS) clearConnectionResult(id);
});

export function resetConnectionResultsForTests(): void {
  results.clear();
  tickets.clear();
  changed();
}
