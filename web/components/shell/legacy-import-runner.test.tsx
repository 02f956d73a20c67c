// @vitest-environment happy-dom
import { render, screen, waitFor } from "@testing-library/react";
import { afterEach, expect, test } from "vitest";
import { DEFAULT_SETTINGS } from "@/lib/settings/settings";
import { useSettings } from "@/lib/settings/use-settings";
import { LEGACY_KEYS } from "@/lib/storage/legacy";
import { makeSuite } from "@/lib/storage/testing/fixtures";
import { startSqliteHost, type SqliteHost } from "@/lib/storage/testing/sqlite-host";
import { useTestSuites } from "@/lib/stores/use-test-suites";
import { LegacyImportRunner } from "./legacy-import-runner";

let host: SqliteHost | undefined;
afterEach(() => {
  host?.remove();
  localStorage.clear();
});

// Reads the stores at the same mount as the import, as the top bar and the
// dashboard do.
function Probe() {
  const { settings, loaded } = useSettings();
  const { testSuites } = useTestSuites();
  return <p data-testid="probe">{loaded ? `${settings.activeProvider} ${settings.ollama.host} ${testSuites.length}` : ""}</p>;
}

test("stores read beside the first import show the imported data once it is stored", async () => {
  host = await startSqliteHost();
  localStorage.setItem(
    LEGACY_KEYS.settings,
    JSON.stringify({ ...DEFAULT_SETTINGS, activeProvider: "ollama", ollama: { host: "http://legacy:11434", model: "phi3" } }),
  );
  localStorage.setItem(LEGACY_KEYS.testSuites, JSON.stringify([makeSuite({ id: "s-1" }), makeSuite({ id: "s-2" })]));
  render(
    <>
      <LegacyImportRunner />
      <Probe />
    </>,
  );
  await waitFor(() => expect(screen.getByTestId("probe").textContent).toBe("ollama http://legacy:11434 2"));
});
