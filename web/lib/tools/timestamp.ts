import { relativeTimeFrom } from "./relative-time";

// Digits only: 13 or more are milliseconds, fewer are seconds. Anything else
// (or digits that make no valid date) goes to the platform's date parser.
export function parseTimestamp(text: string): Date | null {
  const trimmed = text.trim();
  if (trimmed === "") return null;
  if (/^[0-9]+$/.test(trimmed)) {
    const number = Number(trimmed);
    const date = new Date(trimmed.length >= 13 ? number : number * 1000);
    if (!Number.isNaN(date.getTime())) return date;
  }
  const date = new Date(trimmed);
  return Number.isNaN(date.getTime()) ? null : date;
}

export interface TimestampTile {
  label: string;
  value: string;
}

export function timestampTiles(date: Date, clock: number, locale?: string): TimestampTile[] {
  const ms = date.getTime();
  return [
    { label: "Epoch (seconds)", value: String(Math.floor(ms / 1000)) },
    { label: "Epoch (milliseconds)", value: String(ms) },
    { label: "Relative", value: relativeTimeFrom(ms, clock) },
    { label: "ISO 8601 (UTC)", value: date.toISOString() },
    { label: "Local", value: date.toLocaleString(locale) },
    { label: "Day of week", value: date.toLocaleDateString(locale, { weekday: "long" }) },
  ];
}
