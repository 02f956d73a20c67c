import { SettingsCard, SettingsRow } from "./settings-card";

const SHORTCUTS = [
  { action: "Submit the current form (e.g. Generate)", keys: "Ctrl Enter" },
  { action: "Close a dialog or panel", keys: "Esc" },
] as const;

export function ShortcutsTab() {
  return (
    <SettingsCard title="Keyboard Shortcuts" description="Quick actions available throughout the app.">
      {SHORTCUTS.map(({ action, keys }) => (
        <SettingsRow key={action} label={action}>
          <kbd className="rounded-md border border-border bg-muted px-2 py-1 font-mono text-xs text-muted-foreground shadow-sm">{keys}</kbd>
        </SettingsRow>
      ))}
    </SettingsCard>
  );
}
