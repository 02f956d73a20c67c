// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { ActivityEntry, StorageProvider } from "@/lib/storage";
import { makeSuite, tickingClock } from "@/lib/storage/testing/fixtures";
import { startSqliteHost, type SqliteHost } from "@/lib/storage/testing/sqlite-host";
import { withBackfill } from "./activity-store";

const current = vi.hoisted(() => ({ provider: undefined as unknown as StorageProvider }));
vi.mock("@/lib/storage/provider", () => ({ getStorageProvider: () => current.provider }));
vi.mock("@/lib/toast", () => ({ toast: { error: vi.fn() } }));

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

describe("the activity cache", () => {
  let host: SqliteHost;
  beforeEach(async () => {
    vi.resetModules();
    host = await startSqliteHost();
    current.provider = host.provider({ now: tickingClock() });
  });
  afterEach(() => host.remove());
  const settle = async () => {
    for (let i = 0; i < 20; i++) await new Promise((resolve) => setTimeout(resolve, 0));
  };

  test("loads once, shows a logged entry after the write, and clears the screen before storage", async () => {
    const activity = await import("@/lib/storage/activity");
    const seen: number[] = [];
    activity.subscribeActivityLog(() => seen.push(activity.getActivityCache()!.entries.length));
    void activity.ensureActivityLoaded();
    void activity.ensureActivityLoaded();
    await settle();
    expect(host.statements.filter((s) => s.query.startsWith("SELECT data FROM activity_log"))).toHaveLength(1);

    activity.logActivity("Generated \"Checkout\"", "s-1");
    expect(activity.getActivityCache()!.entries).toEqual([]);
    await settle();
    expect(activity.getActivityCache()!.entries.map((e) => [e.message, e.suiteId])).toEqual([["Generated \"Checkout\"", "s-1"]]);

    const clearing = activity.clearActivityCache();
    expect(activity.getActivityCache()!.entries).toEqual([]);
    expect(activity.getActivityCache()!.clearedAt).not.toBeNull();
    await clearing;
    expect((await current.provider.listActivity()).entries).toEqual([]);
    expect(seen).toEqual([0, 1, 0]);
  });

  test("a failed write or load reports nothing and leaves the cache as it was", async () => {
    const activity = await import("@/lib/storage/activity");
    await activity.ensureActivityLoaded();
    const before = activity.getActivityCache();
    host.bridge.replies.set("plugin:sql|execute", () => {
      throw new Error("readonly database");
    });
    host.bridge.replies.set("plugin:sql|select", () => {
      throw new Error("readonly database");
    });
    activity.logActivity("Generated \"x\"");
    await activity.reloadActivityLog();
    await settle();
    expect(activity.getActivityCache()).toBe(before);
  });
});
