import { APP_VERSION } from "@/lib/app-info";
import { SettingsCard, SettingsRow } from "./settings-card";

export function UpdatesTab() {
  return (
    <div className="flex flex-col gap-6">
      <SettingsCard title="Software Update">
        <SettingsRow label="Current Version" value={`v${APP_VERSION}`} />
      </SettingsCard>
      <SettingsCard title="What's New">
        {/* The release list goes here, newest first. */}
      </SettingsCard>
    </div>
  );
}
