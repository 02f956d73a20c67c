"use client";

import { useSearchParams } from "next/navigation";
import { useEffect, useState } from "react";
import { LoadFailure } from "@/components/common/load-failure";
import { PageHeader } from "@/components/shell/page-header";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "@/components/ui/tabs";
import { useSettings } from "@/lib/settings/use-settings";
import { AboutTab } from "./about-tab";
import { AiModelsTab } from "./ai-models-tab";
import { GeneralTab } from "./general-tab";
import { IntegrationsTab } from "./integrations-tab";
import { SETTINGS_TABS, settingsTabFrom, type SettingsTabValue } from "./settings-tabs";
import { ShortcutsTab } from "./shortcuts-tab";
import { ThemeTab } from "./theme-tab";
import { UpdatesTab } from "./updates-tab";

function TabBody({ tab, provider }: { tab: SettingsTabValue; provider: string | null }) {
  switch (tab) {
    case "general":
      return <GeneralTab />;
    case "appearance":
      return <ThemeTab />;
    case "ai-models":
      return <AiModelsTab />;
    case "integrations":
      return <IntegrationsTab provider={provider} />;
    case "shortcuts":
      return <ShortcutsTab />;
    case "updates":
      return <UpdatesTab />;
    case "about":
      return <AboutTab />;
  }
}

export function SettingsView() {
  const { loaded, status, error, retry } = useSettings();
  const params = useSearchParams();
  const query = params.get("tab");
  const [tab, setTab] = useState<SettingsTabValue>(() => settingsTabFrom(query));
  // A link to another tab while the page is open (the top bar's menu) switches to it.
  useEffect(() => setTab(settingsTabFrom(query)), [query]);

  if (status === "failed")
    return (
      <div className="mx-auto flex w-full max-w-4xl flex-col gap-6">
        <PageHeader title="Settings" />
        <LoadFailure what="your settings" error={error} onRetry={retry} />
      </div>
    );
  if (!loaded) return null;
  return (
    <div className="@container/settings mx-auto flex w-full max-w-4xl flex-col gap-6">
      <PageHeader title="Settings" />
      <Tabs value={tab} onValueChange={(value) => setTab(settingsTabFrom(String(value)))}>
        {/* One row in the default window: in a narrow page the tabs draw closer
            and their labels get smaller; only narrower still do they wrap. */}
        <TabsList className="h-auto flex-wrap justify-start gap-1">
          {SETTINGS_TABS.map(({ value, label }) => (
            <TabsTrigger key={value} value={value} className="h-7 flex-none px-1.5 text-xs @2xl/settings:px-3 @2xl/settings:text-sm">
              {label}
            </TabsTrigger>
          ))}
        </TabsList>
        <TabsContent value={tab} className="pt-4">
          <TabBody tab={tab} provider={params.get("provider")} />
        </TabsContent>
      </Tabs>
    </div>
  );
}
