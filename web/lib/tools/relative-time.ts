import { plural } from "@/lib/format";

const MINUTE_MS = 60_000;

// "in 1h 30m" or "2 days ago": the span between a time and a reference,
// in whole minutes; a time at or after the reference lies ahead.
export function relativeTimeFrom(time: number, reference: number): string {
  const minutes = Math.round(Math.abs(time - reference) / MINUTE_MS);
  const hours = Math.floor(minutes / 60);
  const days = Math.floor(hours / 24);
  const span = days > 0 ? plural(days, "day") : hours > 0 ? `${hours}h ${minutes % 60}m` : `${minutes}m`;
  return time >= reference ? `in ${span}` : `${span} ago`;
}
