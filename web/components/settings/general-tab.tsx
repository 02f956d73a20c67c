"use client";

import { Button } from "@/components/ui/button";
import { useAuth } from "@/lib/use-auth";
import { AutoBackupCard, BackupRestoreCard, DataManagementCard } from "./backup-cards";
import { SettingsCard, SettingsRow } from "./settings-card";

export function initialsOf(name: string): string {
  return name
    .trim()
    .split(/\s+/)
    .slice(0, 2)
    .map((word) => word.charAt(0))
    .join("")
    .toUpperCase();
}

function Avatar({ name, picture }: { name: string; picture: string | null }) {
  if (picture) {
    return <img src={picture} alt="" referrerPolicy="no-referrer" className="size-10 rounded-full object-cover" />;
  }
  return (
    <span
      aria-hidden="true"
      className="flex size-10 items-center justify-center rounded-full bg-linear-to-br from-blue-500 to-indigo-600 text-sm font-semibold text-white"
    >
      {initialsOf(name)}
    </span>
  );
}

export function GeneralTab() {
  const { user, signOut } = useAuth();
  return (
    <div className="flex flex-col gap-6">
      {user && (
        <SettingsCard title="Account">
          <SettingsRow
            label={
              <span className="flex items-center gap-3">
                <Avatar name={user.name} picture={user.picture} />
                {user.name}
              </span>
            }
            value={user.provider === "local" ? "Local session, no account" : user.email}
          >
            <Button variant="outline" size="sm" onClick={signOut}>
              Sign Out
            </Button>
          </SettingsRow>
        </SettingsCard>
      )}
      <BackupRestoreCard />
      <AutoBackupCard />
      <DataManagementCard />
    </div>
  );
}
