"use client";

import { useEffect } from "react";
import { AUTO_BACKUP_POLL_MS, isAutoBackupDue, runAutoBackupNow } from "@/lib/backup/auto-backup";

// Checks at mount and once a minute; a failed backup is tried again at the next check.
export function AutoBackupPoller() {
  useEffect(() => {
    const check = () => {
      if (isAutoBackupDue()) void runAutoBackupNow().catch(() => {});
    };
    check();
    const timer = window.setInterval(check, AUTO_BACKUP_POLL_MS);
    return () => window.clearInterval(timer);
  }, []);
  return null;
}
