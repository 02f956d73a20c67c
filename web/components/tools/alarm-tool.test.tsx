// @vitest-environment happy-dom
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { beforeAll, beforeEach, describe, expect, test, vi } from "vitest";
import { alarmStore } from "@/lib/alarms/alarm-store";
import { AlarmOverlay } from "./alarm-overlay";
import { AlarmTool } from "./alarm-tool";

// The store and its checker live for the whole page load, so the fake clock
// does too.
beforeAll(() => {
  vi.useFakeTimers();
  vi.stubGlobal("AudioContext", undefined);
});
beforeEach(() => {
  vi.setSystemTime(new Date(2026, 6, 7, 6, 59, 58));
  while (alarmStore.getSnapshot().ringing) alarmStore.dismiss();
  for (const alarm of alarmStore.getSnapshot().alarms) alarmStore.removeAlarm(alarm.id);
});

const button = (name: string) => screen.getByRole("button", { name });
const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });
const rows = () => screen.queryAllByRole("listitem").map((row) => within(row).getAllByRole("paragraph").map((line) => line.textContent));
const add = (time: string, label: string) => {
  type("Time", time);
  type("Label", label);
  fireEvent.click(button("Add Alarm"));
};

describe("the Alarm tool", () => {
  test("lists alarms by time in 12-hour form; a blank label becomes Alarm; the time stays for the next one", () => {
    render(<AlarmTool />);
    expect(screen.getByText("No alarms set yet.")).toBeTruthy();
    expect((screen.getByLabelText("Time") as HTMLInputElement).value).toBe("07:00");
    add("09:30", "Standup");
    add("07:00", "   ");
    add("18:45", "Home");
    add("00:15", "Late");
    expect(rows()).toEqual([
      ["12:15 AM", "Late"],
      ["7:00 AM", "Alarm"],
      ["9:30 AM", "Standup"],
      ["6:45 PM", "Home"],
    ]);
    expect((screen.getByLabelText("Label") as HTMLInputElement).value).toBe("");
    expect((screen.getByLabelText("Time") as HTMLInputElement).value).toBe("00:15");
    // An empty time field adds nothing.
    type("Time", "");
    fireEvent.click(button("Add Alarm"));
    expect(rows()).toHaveLength(4);
  });

  test("edits in place, cancels, switches off, and deleting the edited alarm resets the form", () => {
    render(<AlarmTool />);
    add("09:30", "Standup");
    add("12:00", "Lunch");
    fireEvent.click(button("Edit alarm Lunch"));
    expect((screen.getByLabelText("Label") as HTMLInputElement).value).toBe("Lunch");
    expect(screen.getAllByRole("listitem")[1].dataset.editing).toBe("true");
    type("Time", "08:15");
    type("Label", " Early lunch ");
    fireEvent.click(button("Save Changes"));
    expect(rows()).toEqual([
      ["8:15 AM", "Early lunch"],
      ["9:30 AM", "Standup"],
    ]);
    expect(screen.queryByRole("button", { name: "Cancel" })).toBeNull();

    fireEvent.click(button("Edit alarm Standup"));
    fireEvent.click(button("Cancel"));
    expect((screen.getByLabelText("Time") as HTMLInputElement).value).toBe("07:00");
    expect(button("Add Alarm")).toBeTruthy();

    const toggle = screen.getByRole("switch", { name: "Alarm Standup on" });
    fireEvent.click(toggle);
    expect(toggle.getAttribute("aria-checked")).toBe("false");
    expect(alarmStore.getSnapshot().alarms[1].enabled).toBe(false);

    fireEvent.click(button("Edit alarm Standup"));
    fireEvent.click(button("Delete alarm Standup"));
    expect(rows()).toEqual([["8:15 AM", "Early lunch"]]);
    expect((screen.getByLabelText("Label") as HTMLInputElement).value).toBe("");
    expect(button("Add Alarm")).toBeTruthy();
  });
});

describe("the alarm overlay", () => {
  test("covers the page while an alarm rings, through its removal, until it is dismissed", () => {
    render(
      <>
        <AlarmOverlay />
        <AlarmTool />
      </>,
    );
    add("07:00", "Standup");
    add("07:00", "Retro");
    expect(screen.queryByRole("alertdialog")).toBeNull();
    act(() => vi.advanceTimersByTime(2_000));
    const overlay = screen.getByRole("alertdialog", { name: "Alarm" });
    expect(within(overlay).getByText("Standup")).toBeTruthy();

    fireEvent.click(button("Delete alarm Standup"));
    expect(within(screen.getByRole("alertdialog")).getByText("Standup")).toBeTruthy();
    fireEvent.click(button("Dismiss"));
    expect(within(screen.getByRole("alertdialog")).getByText("Retro")).toBeTruthy();
    fireEvent.click(button("Snooze 5 min"));
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(rows()).toEqual([["7:05 AM", "Retro"]]);
  });
});
