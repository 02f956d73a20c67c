export type TimeInput = Date | string | number;

const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];
const MINUTE_MS = 60_000;
const DAY_MS = 86_400_000;

function toMillis(time: TimeInput): number {
  return time instanceof Date ? time.getTime() : new Date(time).getTime();
}

export function formatDate(time: TimeInput): string {
  const date = new Date(toMillis(time));
  const day = String(date.getDate()).padStart(2, "0");
  return `${MONTHS[date.getMonth()]}-${day}-${date.getFullYear()}`;
}

export function formatDateTime(time: TimeInput): string {
  const clock = new Date(toMillis(time)).toLocaleTimeString(undefined, { hour: "numeric", minute: "2-digit" });
  return `${formatDate(time)}, ${clock}`;
}

export function formatRelativeTime(time: TimeInput): string {
  const minutes = Math.floor((Date.now() - toMillis(time)) / MINUTE_MS);
  if (minutes < 1) return "Just now";
  if (minutes < 60) return `${minutes}m ago`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours}h ago`;
  return formatDate(time);
}

export function formatSecondsAgo(date: TimeInput): string {
  const seconds = Math.max(0, Math.floor((Date.now() - toMillis(date)) / 1000));
  if (seconds < 5) return "just now";
  if (seconds < 60) return `${seconds} seconds ago`;
  const minutes = Math.floor(seconds / 60);
  if (minutes < 60) return minutes === 1 ? "1 minute ago" : `${minutes} minutes ago`;
  return formatRelativeTime(date);
}

export function formatDuration(milliseconds: number): string {
  const seconds = Math.max(0, Math.round(milliseconds / 1000));
  if (seconds < 60) return `${seconds}s`;
  const minutes = Math.floor(seconds / 60);
  const rest = seconds % 60;
  return rest === 0 ? `${minutes}m` : `${minutes}m ${rest}s`;
}

// "1 test case", "2 test cases", "0 test cases"; `many` where an s is not enough.
export function plural(count: number, word: string, many = `${word}s`): string {
  return `${count} ${count === 1 ? word : many}`;
}

export function formatFileSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1_048_576) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / 1_048_576).toFixed(2)} MB`;
}

export function percentReduced(originalBytes: number, newBytes: number): number {
  if (originalBytes <= 0) return 0;
  return Math.max(0, Math.round((1 - newBytes / originalBytes) * 100));
}

export function isWithinDays(time: TimeInput, days: number): boolean {
  return Date.now() - toMillis(time) < days * DAY_MS;
}

export function joinMeta(parts: ReadonlyArray<string | null | undefined>): string {
  return parts.filter((part): part is string => typeof part === "string" && part.trim() !== "").join(" · ");
}
