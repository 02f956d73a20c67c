export interface Alarm {
  id: string;
  label: string;
  // Local time of day, "HH:MM", 24-hour.
  time: string;
  enabled: boolean;
}

export const ALARMS_KEY = "tevarion:alarms";
export const DEFAULT_ALARM_LABEL = "Alarm";

const TIME_PATTERN = /^([01]\d|2[0-3]):[0-5]\d$/;

export const isAlarmTime = (text: string) => TIME_PATTERN.test(text);

const two = (n: number) => String(n).padStart(2, "0");

// The local minute of a moment as "HH:MM".
export function clockMinute(ms: number): string {
  const date = new Date(ms);
  return `${two(date.getHours())}:${two(date.getMinutes())}`;
}

// "00:15" → "12:15 AM", "12:00" → "12:00 PM", "18:45" → "6:45 PM".
export function formatAlarmTime(time: string): string {
  const [hours, minutes] = time.split(":");
  const hour = Number(hours);
  return `${hour % 12 === 0 ? 12 : hour % 12}:${minutes} ${hour < 12 ? "AM" : "PM"}`;
}

export const alarmLabelOrDefault = (label: string) => label.trim() || DEFAULT_ALARM_LABEL;

// Text comparison of "HH:MM" is time order; the sort is stable, so alarms at
// the same time keep the order they were added in.
export const sortAlarms = (alarms: readonly Alarm[]): Alarm[] => [...alarms].sort((a, b) => (a.time < b.time ? -1 : a.time > b.time ? 1 : 0));

function isAlarm(value: unknown): value is Alarm {
  if (typeof value !== "object" || value === null) return false;
  const { id, label, time, enabled } = value as Record<string, unknown>;
  return typeof id === "string" && typeof label === "string" && typeof time === "string" && isAlarmTime(time) && typeof enabled === "boolean";
}

// Unreadable text or anything but an array reads as no alarms; records that
// are not alarms are skipped so one bad entry cannot break the list.
export function parseStoredAlarms(text: string | null): Alarm[] {
  if (text === null) return [];
  try {
    const value: unknown = JSON.parse(text);
    return Array.isArray(value) ? value.filter(isAlarm) : [];
  } catch {
    return [];
  }
}
