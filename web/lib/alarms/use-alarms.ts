"use client";

import { useSyncExternalStore } from "react";
import { alarmStore, type AlarmState, type AlarmStore } from "./alarm-store";

export type UseAlarms = AlarmState &
  Pick<AlarmStore, "addAlarm" | "updateAlarm" | "toggleAlarm" | "removeAlarm" | "dismiss" | "snooze" | "requestNotificationPermission">;

const { addAlarm, updateAlarm, toggleAlarm, removeAlarm, dismiss, snooze, requestNotificationPermission } = alarmStore;

export function useAlarms(): UseAlarms {
  const state = useSyncExternalStore(alarmStore.subscribe, alarmStore.getSnapshot, alarmStore.getServerSnapshot);
  return { ...state, addAlarm, updateAlarm, toggleAlarm, removeAlarm, dismiss, snooze, requestNotificationPermission };
}
