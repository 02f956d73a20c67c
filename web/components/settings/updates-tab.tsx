import { APP_VERSION } from "@/lib/app-info";
import { SettingsCard, SettingsRow } from "./settings-card";
import { WHATS_NEW } from "./whats-new";

export function UpdatesTab() {
  return (
    <div className="flex flex-col gap-6">
      <SettingsCard title="Software Update">
        <SettingsRow label="Current Version" value={`v${APP_VERSION}`} />
      </SettingsCard>
      <SettingsCard title="What's New">
        {WHATS_NEW.map((release) => (
          <section key={release.version} aria-label={`v${release.version}`} className="flex flex-col gap-2 px-5 py-4">
            <h3 className="font-mono text-sm font-semibold">v{release.version}</h3>
            <ul className="flex list-disc flex-col gap-1 pl-5 text-sm text-muted-foreground marker:text-muted-foreground/60">
              {release.items.map((item) => (
                <li key={item}>{item}</li>
              ))}
            </ul>
          </section>
        ))}
      </SettingsCard>
    </div>
  );
}
