"use client";

import { useEffect } from "react";
import { runLegacyImport } from "@/lib/storage";
import { exposeStorageToAutomation } from "@/lib/stores/automation-hook";

let started = false;

// Renders nothing. Starts the import of an earlier edition's data once per
// page load, however often the shell mounts.
export function LegacyImportRunner() {
  useEffect(() => {
    exposeStorageToAutomation();
    if (started) return;
    started = true;
    void runLegacyImport();
  }, []);
  return null;
}
