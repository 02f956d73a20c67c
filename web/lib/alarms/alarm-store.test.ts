// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { createAlarmStore, minutesToCheck, MISSED_ALARM_GRACE_MINUTES, type AlarmStore } from "./alarm-store";
import { ALARMS_KEY, type Alarm } from "./alarm-time";

// A Web Audio stand-in that records what every context played.
interface PlayedTone {
  type: string;
  frequency: number;
  start: number;
  stop: number;
  gain: number;
}
class FakeAudioContext {
  static made: FakeAudioContext[] = [];
  state = "running";
  currentTime = 0;
  closed = false;
  tones: PlayedTone[] = [];
  destination = {};
  constructor() {
    FakeAudioContext.made.push(this);
  }
  createGain() {
    return { gain: { value: 1 }, connect: () => {} };
  }
  createOscillator() {
    const tone = { type: "sine", frequency: 0, start: -1, stop: -1, gain: 0 };
    const oscillator = {
      type: "sine",
      frequency: { value: 0 },
      connect: (gain: { gain: { value: number } }) => {
        tone.gain = gain.gain.value;
      },
      start: (at: number) => {
        Object.assign(tone, { type: oscillator.type, frequency: oscillator.frequency.value, start: at });
      },
      stop: (at: number) => {
        tone.stop = at;
        this.tones.push(tone);
      },
    };
    return oscillator;
  }
  resume() {
    return Promise.resolve();
  }
  close() {
    this.closed = true;
    return Promise.resolve();
  }
}

class FakeNotification {
  static permission: NotificationPermission = "granted";
  static shown: { title: string; body?: string }[] = [];
  static requestPermission = vi.fn(() => Promise.resolve<NotificationPermission>("granted"));
  constructor(title: string, options?: NotificationOptions) {
    FakeNotification.shown.push({ title, body: options?.body });
  }
}

// 2026-07-07, local time.
const at = (hours: number, minutes: number, seconds = 0) => new Date(2026, 6, 7, hours, minutes, seconds);

let store: AlarmStore;
function freshStore(): AlarmStore {
  store = createAlarmStore();
  store.subscribe(() => {});
  return store;
}
const ringingLabel = () => store.getSnapshot().ringing?.label ?? null;
const listed = () => store.getSnapshot().alarms.map(({ label, time, enabled }) => ({ label, time, enabled }));
const stored = (): Alarm[] => JSON.parse(localStorage.getItem(ALARMS_KEY) ?? "null");
const idOf = (label: string) => store.getSnapshot().alarms.find((alarm) => alarm.label === label)!.id;
const liveContexts = () => FakeAudioContext.made.filter((context) => !context.closed);

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(at(6, 59, 58));
  localStorage.clear();
  FakeAudioContext.made = [];
  FakeNotification.permission = "granted";
  FakeNotification.shown = [];
  FakeNotification.requestPermission.mockClear();
  vi.stubGlobal("AudioContext", FakeAudioContext);
  vi.stubGlobal("Notification", FakeNotification);
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("the alarm list", () => {
  test("additions and edits sort by time; labels are trimmed; all of it is stored", () => {
    freshStore();
    store.addAlarm("Standup", "09:30");
    store.addAlarm("  Gym  ", "07:00");
    store.addAlarm("Home", "18:45");
    expect(listed().map((alarm) => alarm.time)).toEqual(["07:00", "09:30", "18:45"]);
    store.updateAlarm(idOf("Gym"), " Lunch ", "12:00");
    expect(listed()).toEqual([
      { label: "Standup", time: "09:30", enabled: true },
      { label: "Lunch", time: "12:00", enabled: true },
      { label: "Home", time: "18:45", enabled: true },
    ]);
    store.toggleAlarm(idOf("Home"));
    store.removeAlarm(idOf("Standup"));
    expect(stored().map(({ label, enabled }) => [label, enabled])).toEqual([
      ["Lunch", true],
      ["Home", false],
    ]);
    // A new page load reads the same list.
    expect(createAlarmStore().getSnapshot().alarms).toEqual(store.getSnapshot().alarms);
  });

  test("a change made in another window is read here; what rings is left alone", () => {
    freshStore();
    store.addAlarm("Here", "07:00");
    vi.advanceTimersByTime(3_000);
    expect(ringingLabel()).toBe("Here");
    const other: Alarm[] = [{ id: "x", label: "There", time: "08:00", enabled: true }];
    localStorage.setItem(ALARMS_KEY, JSON.stringify(other));
    window.dispatchEvent(new StorageEvent("storage", { key: ALARMS_KEY }));
    expect(store.getSnapshot().alarms).toEqual(other);
    expect(ringingLabel()).toBe("Here");
  });
});

describe("ringing", () => {
  test("beeps 880 Hz then 659 Hz, square, every 700 ms, and notifies with the label", () => {
    freshStore();
    store.addAlarm("Standup", "07:00");
    vi.advanceTimersByTime(1_000);
    expect(ringingLabel()).toBeNull();
    vi.advanceTimersByTime(1_000);
    expect(ringingLabel()).toBe("Standup");
    expect(FakeAudioContext.made).toHaveLength(1);
    const [context] = FakeAudioContext.made;
    expect(context.tones).toEqual([
      { type: "square", frequency: 880, start: 0, stop: 0.3, gain: 0.35 },
      { type: "square", frequency: 659, start: 0.35, stop: 0.65, gain: 0.35 },
    ]);
    vi.advanceTimersByTime(700 * 3);
    expect(context.tones.map((tone) => tone.frequency)).toEqual([880, 659, 880, 659, 880, 659, 880, 659]);
    expect(FakeNotification.shown).toEqual([{ title: "Alarm", body: "Standup" }]);
    // Once per minute: the rest of 07:00 queues it no more.
    store.dismiss();
    vi.advanceTimersByTime(50_000);
    expect(ringingLabel()).toBeNull();
    expect(context.closed).toBe(true);
    expect(FakeAudioContext.made).toHaveLength(1);
  });

  test("two alarms of one minute ring one after the other; dismissing both stops the sound and switches both off", () => {
    freshStore();
    store.addAlarm("First", "07:00");
    store.addAlarm("Second", "07:00");
    vi.advanceTimersByTime(2_000);
    expect(ringingLabel()).toBe("First");
    store.dismiss();
    expect(ringingLabel()).toBe("Second");
    expect(liveContexts()).toHaveLength(1);
    store.dismiss();
    expect(ringingLabel()).toBeNull();
    expect(liveContexts()).toHaveLength(0);
    expect(listed().map((alarm) => alarm.enabled)).toEqual([false, false]);
    expect(stored().map((alarm) => alarm.enabled)).toEqual([false, false]);
  });

  test("snoozing moves the time 5 minutes on without sorting, and it rings again then", () => {
    freshStore();
    store.addAlarm("Wake", "07:00");
    store.addAlarm("Later", "07:02");
    vi.advanceTimersByTime(2_000);
    expect(ringingLabel()).toBe("Wake");
    store.snooze(5);
    expect(ringingLabel()).toBeNull();
    expect(listed()).toEqual([
      { label: "Wake", time: "07:05", enabled: true },
      { label: "Later", time: "07:02", enabled: true },
    ]);
    vi.advanceTimersByTime(at(7, 2).getTime() - Date.now());
    expect(ringingLabel()).toBe("Later");
    store.dismiss();
    vi.advanceTimersByTime(at(7, 5).getTime() - Date.now());
    expect(ringingLabel()).toBe("Wake");
  });

  test("switching an alarm off and on within its minute does not ring it twice", () => {
    freshStore();
    store.addAlarm("Once", "07:00");
    vi.advanceTimersByTime(2_000);
    store.dismiss();
    store.toggleAlarm(idOf("Once"));
    expect(listed()[0].enabled).toBe(true);
    vi.advanceTimersByTime(5_000);
    expect(ringingLabel()).toBeNull();
  });

  test.each(["dismiss", "snooze"] as const)("an alarm removed while it rings keeps ringing, and %s does not bring it back", (action) => {
    freshStore();
    store.addAlarm("Gone", "07:00");
    store.addAlarm("Queued", "07:00");
    store.addAlarm("Kept", "09:00");
    vi.advanceTimersByTime(2_000);
    store.removeAlarm(idOf("Gone"));
    store.removeAlarm(idOf("Queued"));
    vi.advanceTimersByTime(5_000);
    expect(ringingLabel()).toBe("Gone");
    if (action === "dismiss") store.dismiss();
    else store.snooze(5);
    // The removed alarm that was waiting still gets its turn.
    expect(ringingLabel()).toBe("Queued");
    store.dismiss();
    expect(ringingLabel()).toBeNull();
    expect(listed()).toEqual([{ label: "Kept", time: "09:00", enabled: true }]);
    expect(stored().map((alarm) => alarm.label)).toEqual(["Kept"]);
    // Nor does the snoozed time bring it back.
    vi.setSystemTime(at(7, 5, 30));
    vi.advanceTimersByTime(1_000);
    expect(ringingLabel()).toBeNull();
  });

  test("without notification permission the alarm still rings and beeps; a blank label notifies \"Time's up!\"", () => {
    FakeNotification.permission = "denied";
    freshStore();
    store.addAlarm("Quiet", "07:00");
    vi.advanceTimersByTime(2_000);
    expect(ringingLabel()).toBe("Quiet");
    expect(FakeAudioContext.made[0].tones.length).toBeGreaterThan(0);
    expect(FakeNotification.shown).toEqual([]);
    store.dismiss();

    FakeNotification.permission = "granted";
    store.addAlarm("", "07:01");
    vi.setSystemTime(at(7, 1));
    vi.advanceTimersByTime(1_000);
    expect(FakeNotification.shown).toEqual([{ title: "Alarm", body: "Time's up!" }]);
  });

  test("without Web Audio or notifications the overlay still rings", () => {
    vi.stubGlobal("AudioContext", undefined);
    vi.stubGlobal("Notification", undefined);
    freshStore();
    store.addAlarm("Silent", "07:00");
    vi.advanceTimersByTime(2_000);
    expect(ringingLabel()).toBe("Silent");
    store.dismiss();
    expect(ringingLabel()).toBeNull();
  });

  test.each([
    ["default", 1],
    ["granted", 0],
    ["denied", 0],
  ] as const)("permission %s: asked %i times", (permission, asked) => {
    FakeNotification.permission = permission;
    freshStore().requestNotificationPermission();
    expect(FakeNotification.requestPermission).toHaveBeenCalledTimes(asked);
  });
});

describe("missed minutes", () => {
  test.each([
    ["the next check within the minute", at(7, 0, 10), at(7, 0, 11), ["07:00"]],
    ["the next minute", at(7, 0, 59), at(7, 1, 0), ["07:00", "07:01"]],
    ["a 3-minute gap", at(6, 59, 30), at(7, 2, 10), ["06:59", "07:00", "07:01", "07:02"]],
    ["a gap past midnight", at(23, 59, 0), new Date(2026, 6, 8, 0, 1, 0), ["23:59", "00:00", "00:01"]],
    ["the first check", null, at(7, 0, 0), ["07:00"]],
    ["a clock set back", at(7, 30, 0), at(7, 0, 0), ["07:00"]],
  ])("%s", (_name, previous, now, minutes) => {
    expect(minutesToCheck(previous === null ? null : previous.getTime(), now.getTime())).toEqual(minutes);
  });

  test(`a long gap looks back ${MISSED_ALARM_GRACE_MINUTES} minutes`, () => {
    const minutes = minutesToCheck(at(6, 0).getTime(), at(7, 30).getTime());
    expect(minutes).toHaveLength(MISSED_ALARM_GRACE_MINUTES + 1);
    expect(minutes[0]).toBe("07:20");
    expect(minutes.at(-1)).toBe("07:30");
  });

  // The page's timers stood still after the check at 06:59:59 until the one at `checked`.
  test.each([
    [at(7, 3, 20), "Missed"],
    [at(7, 10, 59), "Missed"],
    [at(7, 11, 0), null],
  ])("checked again at %s: rings %s", (checked, rings) => {
    freshStore();
    store.addAlarm("Missed", "07:00");
    vi.advanceTimersByTime(1_000);
    vi.setSystemTime(checked.getTime() - 1_000);
    vi.advanceTimersByTime(1_000);
    expect(ringingLabel()).toBe(rings);
  });

  test("timers held back from the start, before the first check, still ring the minutes since the page started", () => {
    freshStore(); // started at 06:59:58
    store.addAlarm("Missed", "07:00");
    vi.setSystemTime(at(7, 1, 30));
    vi.advanceTimersByTime(1_000);
    expect(ringingLabel()).toBe("Missed");
  });

  test("an alarm set for this minute after its last check still rings at the next one", () => {
    freshStore();
    vi.advanceTimersByTime(1_500); // checked at 06:59:59
    store.addAlarm("Just in time", "06:59");
    vi.advanceTimersByTime(500); // checked at 07:00:00
    expect(ringingLabel()).toBe("Just in time");
  });

  test("a page loaded after the minute does not ring it; a reload within the minute does", () => {
    localStorage.setItem(ALARMS_KEY, JSON.stringify([{ id: "a", label: "Early", time: "06:58", enabled: true }, { id: "b", label: "Now", time: "06:59", enabled: true }]));
    freshStore();
    vi.advanceTimersByTime(1_000);
    expect(ringingLabel()).toBe("Now");
    store.dismiss();
    expect(ringingLabel()).toBeNull();
  });
});
