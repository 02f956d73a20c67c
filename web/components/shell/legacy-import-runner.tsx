"use client";

import { useEffect } from "react";
import { reloadSettings } from "@/lib/settings/settings-store";
import { runLegacyImport } from "@/lib/storage";
import { reloadActivityLog } from "@/lib/stores/activity-store";
import { exposeStorageToAutomation } from "@/lib/stores/automation-hook";
import { getStorageProvider } from "@/lib/stores/storage";
import { reloadTestSuites } from "@/lib/stores/test-suites-store";

let started = false;

// Renders nothing. Starts the import of an earlier edition's data once per
// page load, however often the shell mounts.
export function LegacyImportRunner() {
  useEffect(() => {
    exposeStorageToAutomation();
    if (started) return;
    started = true;
    // The shell's first reads run beside the import and may have read the
    // tables before it wrote; an edit built on the defaults they showed would
    // then store them over the imported settings.
    void runLegacyImport(getStorageProvider()).then((wrote) => {
      if (!wrote) return;
      void reloadSettings();
      void reloadTestSuites().catch(() => {});
      void reloadActivityLog().catch(() => {});
    });
  }, []);
  return null;
}
