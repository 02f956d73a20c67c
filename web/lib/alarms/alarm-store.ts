import { createStore, type Listener } from "@/lib/stores/store";
import { startAlarmSound, type AlarmSound } from "./alarm-sound";
import { ALARMS_KEY, clockMinute, parseStoredAlarms, sortAlarms, type Alarm } from "./alarm-time";

export const CHECK_INTERVAL_MS = 1_000;
// A minute the checker could not see (the window minimised and its timers
// held back, the machine asleep) is still rung when the page runs again no
// later than this many minutes after it. Older misses are let go: an alarm
// ringing hours late helps nobody.
export const MISSED_ALARM_GRACE_MINUTES = 10;
const MINUTE_MS = 60_000;

export interface AlarmState {
  alarms: readonly Alarm[];
  ringing: Alarm | null;
}

export interface AlarmStore {
  getSnapshot(): AlarmState;
  getServerSnapshot(): AlarmState;
  // The first subscriber starts the checker, which then runs for the rest of
  // the page load.
  subscribe(listener: Listener): () => void;
  addAlarm(label: string, time: string): void;
  updateAlarm(id: string, label: string, time: string): void;
  toggleAlarm(id: string): void;
  removeAlarm(id: string): void;
  dismiss(): void;
  snooze(minutes: number): void;
  requestNotificationPermission(): void;
}

const EMPTY_STATE: AlarmState = { alarms: [], ringing: null };

function browserStorage(): Storage | null {
  try {
    return typeof window === "undefined" ? null : window.localStorage;
  } catch {
    return null;
  }
}

function notificationApi(): typeof Notification | null {
  return typeof Notification === "undefined" ? null : Notification;
}

// The minutes one check looks at, oldest first: every minute from that of the
// previous check (an alarm set late in it is not lost) to the current one, at
// most the grace period back. A clock set back checks only the current minute.
export function minutesToCheck(previousCheck: number | null, now: number): string[] {
  const current = Math.floor(now / MINUTE_MS) * MINUTE_MS;
  let first = current;
  if (previousCheck !== null && previousCheck <= now) {
    const previous = Math.floor(previousCheck / MINUTE_MS) * MINUTE_MS;
    first = Math.max(previous, current - MISSED_ALARM_GRACE_MINUTES * MINUTE_MS);
  }
  const minutes: string[] = [];
  for (let minute = first; minute <= current; minute += MINUTE_MS) minutes.push(clockMinute(minute));
  return minutes;
}

export function createAlarmStore(storage: () => Storage | null = browserStorage): AlarmStore {
  const readStored = () => {
    try {
      return parseStoredAlarms(storage()?.getItem(ALARMS_KEY) ?? null);
    } catch {
      return [];
    }
  };

  const store = createStore<AlarmState>({ alarms: readStored(), ringing: null });
  // Alarms that came due, oldest first; the one sounding stays at the head.
  const queue: Alarm[] = [];
  // Per alarm id, the "HH:MM" minute in which it last came due.
  const lastFired = new Map<string, string>();
  let checker: ReturnType<typeof setInterval> | null = null;
  let previousCheck: number | null = null;
  let watchingOtherWindows = false;
  let sound: AlarmSound | null = null;

  function setState(next: Partial<AlarmState>) {
    store.update((state) => ({ ...state, ...next }));
  }

  function setAlarms(alarms: Alarm[]) {
    try {
      storage()?.setItem(ALARMS_KEY, JSON.stringify(alarms));
    } catch {
      // Storage refused: the change holds until the page is left.
    }
    setState({ alarms });
  }

  function showNotification(alarm: Alarm) {
    const api = notificationApi();
    if (!api || api.permission !== "granted") return;
    try {
      new api("Alarm", { body: alarm.label || "Time's up!" });
    } catch {
      // No notification; the overlay and the beep still happen.
    }
  }

  function ringHead() {
    sound?.stop();
    sound = null;
    const head = queue[0];
    if (!head) {
      if (store.get().ringing !== null) setState({ ringing: null });
      return;
    }
    setState({ ringing: head });
    sound = startAlarmSound();
    showNotification(head);
  }

  function check() {
    const now = Date.now();
    for (const minute of minutesToCheck(previousCheck, now)) {
      for (const alarm of store.get().alarms) {
        if (!alarm.enabled || alarm.time !== minute || lastFired.get(alarm.id) === minute) continue;
        lastFired.set(alarm.id, minute);
        queue.push(alarm);
      }
    }
    previousCheck = now;
    if (store.get().ringing === null && queue.length > 0) ringHead();
  }

  // The alarm a dismissal or a snooze applies to, taken off the queue.
  function takeCurrent(): Alarm | null {
    return queue.shift() ?? store.get().ringing;
  }

  // Changes the listed alarm of that id. One removed while it rang is no
  // longer listed and stays removed.
  function changeListed(id: string, change: (alarm: Alarm) => Alarm) {
    if (!store.get().alarms.some((alarm) => alarm.id === id)) return;
    setAlarms(store.get().alarms.map((alarm) => (alarm.id === id ? change(alarm) : alarm)));
  }

  function onStorage(event: StorageEvent) {
    // Another window of this origin changed the list (a null key: cleared it all).
    if (event.key !== ALARMS_KEY && event.key !== null) return;
    setState({ alarms: readStored() });
  }

  function start() {
    if (checker === null) {
      // The start stands as the first check: timers held back before the
      // first tick must not make the page skip the minutes since.
      previousCheck = Date.now();
      checker = setInterval(check, CHECK_INTERVAL_MS);
    }
    if (!watchingOtherWindows && typeof window !== "undefined") {
      window.addEventListener("storage", onStorage);
      watchingOtherWindows = true;
    }
  }

  return {
    getSnapshot: store.get,
    getServerSnapshot: () => EMPTY_STATE,
    subscribe(listener) {
      const unsubscribe = store.subscribe(listener);
      start();
      return unsubscribe;
    },
    addAlarm(label, time) {
      const alarm: Alarm = { id: crypto.randomUUID(), label: label.trim(), time, enabled: true };
      setAlarms(sortAlarms([...store.get().alarms, alarm]));
    },
    updateAlarm(id, label, time) {
      setAlarms(sortAlarms(store.get().alarms.map((alarm) => (alarm.id === id ? { ...alarm, label: label.trim(), time } : alarm))));
    },
    toggleAlarm(id) {
      changeListed(id, (alarm) => ({ ...alarm, enabled: !alarm.enabled }));
    },
    removeAlarm(id) {
      setAlarms(store.get().alarms.filter((alarm) => alarm.id !== id));
    },
    dismiss() {
      const alarm = takeCurrent();
      if (alarm) changeListed(alarm.id, (listed) => ({ ...listed, enabled: false }));
      ringHead();
    },
    snooze(minutes) {
      const alarm = takeCurrent();
      if (alarm) {
        lastFired.delete(alarm.id);
        const time = clockMinute(Date.now() + minutes * MINUTE_MS);
        changeListed(alarm.id, (listed) => ({ ...listed, time }));
      }
      ringHead();
    },
    requestNotificationPermission() {
      const api = notificationApi();
      if (!api || api.permission !== "default") return;
      try {
        void Promise.resolve(api.requestPermission()).catch(() => {});
      } catch {
        // Older engines take a callback and may throw on the promise form.
      }
    },
  };
}

// One store per page load.
export const alarmStore = createAlarmStore();
