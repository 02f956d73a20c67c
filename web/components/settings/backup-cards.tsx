"use client";

import { Switch } from "@base-ui/react/switch";
import { Loader2Icon } from "lucide-react";
import { useRef, useState, useSyncExternalStore, type ChangeEvent } from "react";
import { NativeSelect } from "@/components/ui/native-select";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { Input } from "@/components/ui/input";
import {
  AUTO_BACKUP_FILE_NAME,
  AUTO_BACKUP_INTERVAL_OPTIONS,
  chooseAutoBackupFolder,
  disableAutoBackup,
  getAutoBackupState,
  getServerAutoBackupState,
  isAutoBackupSupported,
  runAutoBackupNow,
  setAutoBackupInterval,
  subscribeAutoBackup,
} from "@/lib/backup/auto-backup";
import { fileFailureReason, hostFileReason } from "@/lib/host/file-failure";
import { backupFileName, deleteAllData, importAllData, NOT_A_BACKUP_TEXT, streamBackup, UNREADABLE_BACKUP_TEXT } from "@/lib/backup/backup";
import { openBackupFile } from "@/lib/backup/backup-file";
import { BACKUP_DOWNLOADED_TEXT, deletedMessage, restoredMessage } from "@/lib/backup/messages";
import { errorMessage } from "@/lib/error-message";
import { formatDateTime } from "@/lib/format";
import { isDesktopHost } from "@/lib/host/bridge";
import { downloadBlob } from "@/lib/host/download";
import { toast } from "@/lib/toast";
import { useMounted } from "@/lib/use-mounted";
import { SettingsCard, SettingsRow } from "./settings-card";

// "n of m files" while the files of a long backup or restore go through.
const noSubscription = () => () => {};

// Kanban and the alarm live in the web view's own storage: in a browser that
// is the browser, in the desktop app it is the app's storage on this computer.
function useSeparateStorageText(): string {
  const desktop = useSyncExternalStore(noSubscription, isDesktopHost, () => false);
  return desktop ? "both are stored separately, in the app's own storage on this computer" : "both are stored separately, in your browser";
}

function progressLabel(verb: string, progress: [number, number] | null): string {
  if (!progress || progress[1] === 0) return `${verb}…`;
  return `${verb}… ${progress[0]}/${progress[1]} files`;
}

function BusyLabel({ busy, idle, label }: { busy: boolean; idle: string; label: string }) {
  return busy ? (
    <>
      <Loader2Icon className="animate-spin" /> {label}
    </>
  ) : (
    idle
  );
}

export function BackupRestoreCard() {
  const separately = useSeparateStorageText();
  const [task, setTask] = useState<"download" | "restore" | null>(null);
  const [progress, setProgress] = useState<[number, number] | null>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const onProgress = (done: number, total: number) => setProgress([done, total]);

  const download = async () => {
    setTask("download");
    setProgress(null);
    try {
      const backup = await streamBackup(onProgress);
      // A blob of blobs: each chunk is copied once, the whole never again.
      const parts: Blob[] = [];
      for await (const chunk of backup.chunks) parts.push(new Blob([chunk]));
      const saved = await downloadBlob(new Blob(parts, { type: "application/json" }), backupFileName(backup));
      if (saved) toast.success(BACKUP_DOWNLOADED_TEXT);
    } catch (error) {
      toast.error("Couldn't create the backup.", { description: fileFailureReason(error) });
    } finally {
      setTask(null);
    }
  };

  const restore = async (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    // Emptied so that choosing the same file again fires a change.
    event.target.value = "";
    if (!file) return;
    setTask("restore");
    setProgress(null);
    try {
      const opened = await openBackupFile(file);
      try {
        const result = await importAllData(opened.backup, onProgress, opened.fileBytes);
        toast.success(restoredMessage(result));
      } finally {
        opened.close();
      }
    } catch (error) {
      const message = errorMessage(error);
      if (message === UNREADABLE_BACKUP_TEXT || message === NOT_A_BACKUP_TEXT) toast.error(message);
      else toast.error(UNREADABLE_BACKUP_TEXT, { description: fileFailureReason(error) });
    } finally {
      setTask(null);
    }
  };

  return (
    <SettingsCard title="Backup & Restore" description="Download or restore your workspace data.">
      <SettingsRow
        label="Download Backup"
        description={`Exports Test Suites, Executions, Evidence Vault, Knowledge Hub, and activity history to a JSON backup. Kanban and your Alarm tool settings aren't included (${separately}).`}
      >
        <Button variant="outline" size="sm" disabled={task !== null} onClick={() => void download()}>
          <BusyLabel busy={task === "download"} idle="Download" label={progressLabel("Backing up", progress)} />
        </Button>
      </SettingsRow>
      <SettingsRow label="Restore Backup" description="Adds anything from a backup file that isn't already here. Never overwrites existing data.">
        <input
          ref={fileInput}
          type="file"
          accept="application/json"
          className="hidden"
          aria-label="Backup file"
          data-testid="restore-backup-input"
          onChange={(event) => void restore(event)}
        />
        <Button variant="outline" size="sm" disabled={task !== null} onClick={() => fileInput.current?.click()}>
          <BusyLabel busy={task === "restore"} idle="Restore" label={progressLabel("Restoring", progress)} />
        </Button>
      </SettingsRow>
    </SettingsCard>
  );
}

function useAutoBackupState() {
  return useSyncExternalStore(subscribeAutoBackup, getAutoBackupState, getServerAutoBackupState);
}

export function AutoBackupCard() {
  const mounted = useMounted();
  const state = useAutoBackupState();
  const [running, setRunning] = useState(false);
  if (!mounted) return null;

  if (!isAutoBackupSupported()) {
    return (
      <SettingsCard title="Auto Backup" description="Requires a Chromium-based browser (Chrome, Edge) or the desktop app. Not available here.">
        <SettingsRow label="Status" value="Unavailable" />
      </SettingsCard>
    );
  }

  const choose = async () => {
    try {
      await chooseAutoBackupFolder();
    } catch (error) {
      toast.error(errorMessage(error) || "Couldn't select a backup folder.");
    }
  };

  const backUpNow = async () => {
    setRunning(true);
    try {
      await runAutoBackupNow();
      toast.success("Backup saved.");
    } catch (error) {
      const reason = hostFileReason(error);
      toast.error(reason === null ? errorMessage(error) || "Backup failed." : `Couldn't save ${AUTO_BACKUP_FILE_NAME}: ${reason}`);
    } finally {
      setRunning(false);
    }
  };

  return (
    <SettingsCard
      title="Auto Backup"
      description="Automatically saves Test Suites, Executions, Evidence Vault, Knowledge Hub, and activity history (same scope as Download Backup)."
    >
      <SettingsRow label="Status" value={state.enabled ? "Enabled" : "Disabled"}>
        <Switch.Root
          checked={state.enabled}
          onCheckedChange={(on) => (on ? void choose() : disableAutoBackup())}
          aria-label="Auto Backup"
          className="relative inline-flex h-5 w-9 shrink-0 cursor-pointer items-center rounded-full bg-muted-foreground/35 p-0.5 transition-colors outline-none focus-visible:ring-2 focus-visible:ring-ring data-[checked]:bg-primary"
        >
          <Switch.Thumb className="size-4 rounded-full bg-background shadow-sm transition-transform data-[checked]:translate-x-4" />
        </Switch.Root>
      </SettingsRow>
      {state.enabled && (
        <>
          <SettingsRow
            label="Backup Folder"
            value={<span className="break-all">{state.needsReselect ? "Needs re-selection this session" : (state.location ?? "Not set")}</span>}
            description="Tip: pick a folder synced by Google Drive, OneDrive, or Dropbox to keep an off-machine copy automatically."
          >
            <Button variant="outline" size="sm" onClick={() => void choose()}>
              Change Folder
            </Button>
          </SettingsRow>
          <SettingsRow label="Frequency" description="How often a backup runs while the app is open.">
            <NativeSelect
              aria-label="Frequency"
              className="w-44"
              value={String(state.intervalMinutes)}
              onChange={(event) => setAutoBackupInterval(Number(event.target.value))}
            >
              {AUTO_BACKUP_INTERVAL_OPTIONS.map((minutes) => (
                <option key={minutes} value={minutes}>
                  Every {minutes} minutes
                </option>
              ))}
            </NativeSelect>
          </SettingsRow>
          <SettingsRow label="Last Backup" value={state.lastBackupAt ? formatDateTime(state.lastBackupAt) : "No backup yet"}>
            <Button variant="outline" size="sm" disabled={running} onClick={() => void backUpNow()}>
              {running && <Loader2Icon className="animate-spin" />}
              Back Up Now
            </Button>
          </SettingsRow>
        </>
      )}
    </SettingsCard>
  );
}

export function DataManagementCard() {
  const separately = useSeparateStorageText();
  const [open, setOpen] = useState(false);
  const [typed, setTyped] = useState("");
  const [deleting, setDeleting] = useState(false);

  const changeOpen = (next: boolean) => {
    if (deleting) return;
    setOpen(next);
    if (!next) setTyped("");
  };

  const confirm = async () => {
    setDeleting(true);
    try {
      const result = await deleteAllData();
      toast.success(deletedMessage(result));
      setOpen(false);
      setTyped("");
    } catch (error) {
      // The dialog stays open with its text, so the user can try again.
      toast.error("Couldn't delete everything.", { description: errorMessage(error) });
    } finally {
      setDeleting(false);
    }
  };

  return (
    <SettingsCard title="Data Management" description="Delete local data stored by Tevarion." danger>
      <SettingsRow
        label="Delete Everything"
        description="Removes all test suites, execution runs, evidence, Knowledge Hub content, and activity history."
      >
        <Button variant="destructive" size="sm" onClick={() => changeOpen(true)}>
          Delete Everything
        </Button>
      </SettingsRow>
      <Dialog open={open} onOpenChange={changeOpen}>
        <DialogContent>
          <DialogHeader>
            <DialogTitle>Delete all test suites and activity?</DialogTitle>
            <DialogDescription>
              This permanently removes Test Suites, AI Test Cases, Execution Runs, Evidence Vault files, Knowledge Hub articles/categories, and
              Activity History. Kanban and your Alarm tool settings aren&apos;t affected ({separately}). Provider
              settings and API keys remain untouched. This cannot be undone. Type <strong className="font-mono">DELETE</strong> to confirm.
            </DialogDescription>
          </DialogHeader>
          <Input
            aria-label="Type DELETE to confirm"
            placeholder="DELETE"
            autoFocus
            value={typed}
            onChange={(event) => setTyped(event.target.value)}
          />
          <DialogFooter>
            <Button variant="outline" disabled={deleting} onClick={() => changeOpen(false)}>
              Cancel
            </Button>
            <Button variant="destructive" disabled={typed !== "DELETE" || deleting} onClick={() => void confirm()}>
              {deleting && <Loader2Icon className="animate-spin" />}
              Delete Everything
            </Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>
    </SettingsCard>
  );
}
