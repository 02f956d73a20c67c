"use client";

import { useTheme } from "next-themes";
import { Button } from "@/components/ui/button";
import { useMounted } from "@/lib/use-mounted";
import { SettingsCard, SettingsRow } from "./settings-card";

const THEMES = [
  { value: "light", label: "Light" },
  { value: "dark", label: "Dark" },
  { value: "system", label: "System" },
] as const;

export function ThemeTab() {
  const { theme, setTheme } = useTheme();
  const mounted = useMounted();
  const current = mounted ? (theme ?? "system") : null;
  return (
    <SettingsCard title="Theme" description="Choose how Tevarion looks.">
      <SettingsRow label="Theme" description="Applies immediately, no restart needed.">
        {THEMES.map(({ value, label }) => (
          <Button
            key={value}
            size="sm"
            variant={current === value ? "default" : "outline"}
            aria-pressed={current === value}
            onClick={() => setTheme(value)}
          >
            {label}
          </Button>
        ))}
      </SettingsRow>
    </SettingsCard>
  );
}
