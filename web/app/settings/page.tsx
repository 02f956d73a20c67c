import { Suspense } from "react";
import { SettingsView } from "@/components/settings/settings-view";

// The tab comes from the query, which a static export only knows in the browser.
export default function SettingsPage() {
  return (
    <Suspense fallback={null}>
      <SettingsView />
    </Suspense>
  );
}
