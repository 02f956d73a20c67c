// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { ActivityEntry, StorageProvider } from "@/lib/storage";
import { makeSuite, tickingClock } from "@/lib/storage/testing/fixtures";
import { startSqliteHost, type SqliteHost } from "@/lib/storage/testing/sqlite-host";
import { withBackfill } from "./activity-store";

const current = vi.hoisted(() => ({ provider: undefined as unknown as StorageProvider }));
vi.mock("@/lib/stores/storage", () => ({ getStorageProvider: () => current.provider }));
const toastError = vi.hoisted(() => vi.fn());
vi.mock("@/lib/toast", () => ({ toast: { error: toastError } }));

const entry = (id: string, timestamp: string, suiteId?: string): ActivityEntry => ({
  id,
  message: `Did ${id}`,
  timestamp,
  ...(suiteId ? { suiteId } : {}),
});

describe("backfilled activity", () => {
  const logged = makeSuite({ id: "logged", createdAt: "2026-01-05T00:00:00.000Z" });
  const early = makeSuite({ id: "early", featureName: "Early", createdAt: "2026-01-01T00:00:00.000Z" });
  const late = makeSuite({ id: "late", featureName: "Late", createdAt: "2026-01-10T00:00:00.000Z" });
  const binned = makeSuite({ id: "binned", createdAt: "2026-01-11T00:00:00.000Z", deletedAt: "2026-01-12T00:00:00.000Z" });
  const stored = [entry("e1", "2026-01-09T00:00:00.000Z", "logged"), entry("e0", "2026-01-02T00:00:00.000Z")];

  test.each([
    {
      what: "a never-cleared log shows every unlogged suite, newest first among the stored entries",
      clearedAt: null,
      ids: ["backfill-late", "e1", "e0", "backfill-early"],
    },
    {
      what: "a suite created before the last clear is left out; one created after it is listed",
      clearedAt: "2026-01-03T00:00:00.000Z",
      ids: ["backfill-late", "e1", "e0"],
    },
  ])("$what", ({ clearedAt, ids }) => {
    expect(withBackfill(stored, clearedAt, [logged, early, late, binned]).map((e) => e.id)).toEqual(ids);
  });

  test("an entry reads as generated at the suite's creation; a suite in the recycle bin never shows", () => {
    expect(withBackfill([], null, [late, binned])).toEqual([
      { id: "backfill-late", message: "Generated \"Late\"", timestamp: late.createdAt, suiteId: "late" },
    ]);
  });

  test("equal times keep stored entries before backfilled ones", () => {
    const same = makeSuite({ id: "same", createdAt: "2026-01-09T00:00:00.000Z" });
    expect(withBackfill(stored, null, [same]).map((e) => e.id).slice(0, 2)).toEqual(["e1", "backfill-same"]);
  });
});

describe("the activity store", () => {
  let host: SqliteHost;
  beforeEach(async () => {
    vi.resetModules();
    toastError.mockClear();
    host = await startSqliteHost();
    current.provider = host.provider({ now: tickingClock() });
  });
  afterEach(() => host.remove());
  const settle = async () => {
    for (let i = 0; i < 20; i++) await new Promise((resolve) => setTimeout(resolve, 0));
  };

  test("loads once, shows a logged entry after the write, and clears the screen before storage", async () => {
    const { activityStore, clearActivityLog, logActivity } = await import("./activity-store");
    const entries = () => activityStore.get()!.entries;
    const seen: number[] = [];
    activityStore.subscribe(() => seen.push(activityStore.get()?.entries.length ?? -1));
    void activityStore.ensureLoaded();
    await settle();
    expect(host.statements.filter((s) => s.query.startsWith("SELECT data FROM activity_log"))).toHaveLength(1);

    const logging = logActivity("Generated \"Checkout\"", "s-1");
    expect(entries()).toEqual([]);
    expect(await logging).toBe(true);
    await settle();
    expect(entries().map((e) => [e.message, e.suiteId])).toEqual([["Generated \"Checkout\"", "s-1"]]);

    const clearing = clearActivityLog();
    expect(entries()).toEqual([]);
    expect(activityStore.get()!.clearedAt).not.toBeNull();
    expect(await clearing).toBe(true);
    expect((await current.provider.listActivity()).entries).toEqual([]);
    expect(seen).toEqual([0, 1, 0]);
  });

  test("a failed entry is reported and the log shows what is stored", async () => {
    const { activityStore, logActivity } = await import("./activity-store");
    await current.provider.logActivity("Generated \"Kept\"", undefined, "kept");
    await activityStore.ensureLoaded();
    host.bridge.replies.set("plugin:sql|execute", () => {
      throw new Error("attempt to write a readonly database");
    });
    expect(await logActivity("Generated \"x\"")).toBe(false);
    await settle();
    expect(toastError).toHaveBeenCalledTimes(1);
    expect(toastError.mock.calls[0][0]).toBe("Couldn't save your change: attempt to write a readonly database");
    expect(activityStore.getState()).toMatchObject({ status: "ready" });
    expect(activityStore.get()!.entries.map((e) => e.id)).toEqual(["kept"]);
  });
});
