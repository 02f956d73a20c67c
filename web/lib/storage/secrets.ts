import { APP_SETTINGS_SECRET_PROVIDERS, TRACKER_SECRET_FIELDS } from "@/lib/settings/settings";
import { NoKeyringError, type CredentialStore } from "./credential-store";
import type { TrackerId } from "./types";

// Where one secret of a stored record lives: the path to the field inside
// the record and the credential-store entry that holds it.
export interface SecretField {
  path: readonly string[];
  entry: string;
}

export type SecretRecord = "settings" | TrackerId;

export function secretFields(record: SecretRecord, userKey: string): SecretField[] {
  if (record === "settings")
    return APP_SETTINGS_SECRET_PROVIDERS.map((provider) => ({
      path: [provider, "apiKey"],
      entry: `${userKey}/settings/${provider}.apiKey`,
    }));
  return TRACKER_SECRET_FIELDS[record].map((field) => ({ path: [field], entry: `${userKey}/${record}/${field}` }));
}

type Json = Record<string, unknown>;

function isObject(value: unknown): value is Json {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

// The object that holds the field, when the record has it.
function holder(record: unknown, path: readonly string[]): Json | undefined {
  let node: unknown = record;
  for (const key of path.slice(0, -1)) node = isObject(node) ? node[key] : undefined;
  return isObject(node) ? node : undefined;
}

function leaf(path: readonly string[]): string {
  return path[path.length - 1];
}

function cloneJson<T>(value: T): T {
  return JSON.parse(JSON.stringify(value)) as T;
}

// Writes the record's secrets to the store (an empty one removes its entry)
// and gives the copy to keep in the row, with "" in their place. Without a
// keyring the row is still given, so the other fields can be kept, with
// `unsaved` saying why the secrets were not.
export async function storeSecrets<T>(record: T, fields: SecretField[], store: CredentialStore): Promise<{ row: T; unsaved?: NoKeyringError }> {
  const row = cloneJson(record);
  let unsaved: NoKeyringError | undefined;
  const writes: Promise<void>[] = [];
  for (const field of fields) {
    const target = holder(row, field.path);
    const value = target?.[leaf(field.path)];
    if (!target || typeof value !== "string") continue;
    writes.push(
      store.write(field.entry, value).catch((error: unknown) => {
        if (!(error instanceof NoKeyringError)) throw error;
        // Nothing to remove where nothing can be kept.
        if (value !== "") unsaved = error;
      }),
    );
    target[leaf(field.path)] = "";
  }
  await Promise.all(writes);
  return { row, unsaved };
}

// Secrets a row of an earlier version still holds, with the row as it is
// to be stored again (those fields emptied); nothing when the row is clean.
export function secretsInRow<T>(record: T, fields: SecretField[]): { found: Array<[SecretField, string]>; row: T } | undefined {
  const row = cloneJson(record);
  const found: Array<[SecretField, string]> = [];
  for (const field of fields) {
    const target = holder(row, field.path);
    const value = target?.[leaf(field.path)];
    if (!target || typeof value !== "string" || value === "") continue;
    found.push([field, value]);
    target[leaf(field.path)] = "";
  }
  return found.length > 0 ? { found, row } : undefined;
}

// The record the pages see: every secret field it holds filled from its
// entry. Read one after another: a locked keyring asks the user to unlock it
// on each read, so the first refusal ends the record's reads. Without a
// keyring there are no secrets to show.
export async function fillSecrets<T>(record: T, fields: SecretField[], store: CredentialStore): Promise<T> {
  const filled = cloneJson(record);
  for (const field of fields) {
    const target = holder(filled, field.path);
    if (!target) continue;
    try {
      target[leaf(field.path)] = (await store.read(field.entry)) ?? "";
    } catch (error) {
      if (!(error instanceof NoKeyringError)) throw error;
      target[leaf(field.path)] = "";
    }
  }
  return filled;
}
