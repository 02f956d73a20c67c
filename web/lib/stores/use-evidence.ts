"use client";

import { useSyncExternalStore } from "react";
import {
  evidenceStore,
  getEvidenceSnapshot,
  getServerEvidenceSnapshot,
  removeEvidenceCase,
  removeEvidenceItem,
  saveEvidenceCase,
  saveEvidenceItem,
} from "./evidence-store";

const actions = { saveEvidenceItem, removeEvidenceItem, saveEvidenceCase, removeEvidenceCase, retry: evidenceStore.retry };

export function useEvidence() {
  const view = useSyncExternalStore(evidenceStore.subscribe, getEvidenceSnapshot, getServerEvidenceSnapshot);
  return { ...view, ...actions };
}
