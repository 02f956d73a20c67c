"use client";

import { useSyncExternalStore } from "react";
import { EMPTY_MARKS, type MarkSet } from "@/lib/suites/in-progress-marks";

export function useMarks(marks: MarkSet): ReadonlySet<string> {
  return useSyncExternalStore(marks.subscribe, marks.get, () => EMPTY_MARKS);
}
