import { describe, expect, test } from "vitest";
import { formatAlarmTime, parseStoredAlarms, sortAlarms, type Alarm } from "./alarm-time";

describe("alarm times", () => {
  test.each([
    ["00:00", "12:00 AM"],
    ["00:15", "12:15 AM"],
    ["07:00", "7:00 AM"],
    ["11:59", "11:59 AM"],
    ["12:00", "12:00 PM"],
    ["18:45", "6:45 PM"],
    ["23:59", "11:59 PM"],
  ])("%s shows as %s", (time, shown) => {
    expect(formatAlarmTime(time)).toBe(shown);
  });

  test("sorting is by time, and alarms at the same time keep their order", () => {
    const alarm = (id: string, time: string): Alarm => ({ id, label: id, time, enabled: true });
    expect(sortAlarms([alarm("a", "09:30"), alarm("b", "07:00"), alarm("c", "18:45"), alarm("d", "07:00")]).map((a) => a.id)).toEqual([
      "b",
      "d",
      "a",
      "c",
    ]);
  });
});

describe("stored alarms", () => {
  const good = { id: "1", label: "Standup", time: "09:30", enabled: true };
  test.each([
    ["nothing stored", null, []],
    ["unparsable text", "{not json", []],
    ["an object", JSON.stringify({ alarms: [good] }), []],
    ["a list", JSON.stringify([good]), [good]],
    [
      "a list with records that are not alarms",
      JSON.stringify([good, null, { ...good, id: "2", time: "9:30" }, { ...good, id: "3", time: "24:00" }, { ...good, id: "4", enabled: "yes" }]),
      [good],
    ],
  ])("%s", (_name, text, alarms) => {
    expect(parseStoredAlarms(text)).toEqual(alarms);
  });
});
