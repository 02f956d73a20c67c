// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { StorageProvider } from "@/lib/storage";
import { makeRun, tickingClock } from "@/lib/storage/testing/fixtures";
import { startSqliteHost, type SqliteHost } from "@/lib/storage/testing/sqlite-host";
import type { ExecutionRun } from "@/lib/types/execution";
import { results } from "./test-fixtures";

type Ops = typeof import("./run-operations");

const mocks = vi.hoisted(() => ({
  provider: undefined as unknown as StorageProvider,
  toast: Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn() }),
}));
vi.mock("@/lib/stores/storage", () => ({ getStorageProvider: () => mocks.provider }));
vi.mock("@/lib/toast", () => ({ toast: mocks.toast }));

let host: SqliteHost;
beforeEach(async () => {
  vi.resetModules();
  host = await startSqliteHost();
  mocks.provider = host.provider({ now: tickingClock() });
});
afterEach(() => {
  host.remove();
  vi.clearAllMocks();
});

async function settle() {
  for (let i = 0; i < 20; i++) await new Promise((resolve) => setTimeout(resolve, 0));
}

async function loaded() {
  const store = await import("@/lib/stores/execution-runs-store");
  await store.executionRunsStore.ensureLoaded();
  return { store, operations: await import("./run-operations") };
}

const stored = async (id: string) => (await mocks.provider.listExecutionRuns()).find((run) => run.id === id);
const activity = async () => (await mocks.provider.listActivity()).entries.map((entry) => [entry.message, entry.suiteId ?? null]);

describe("the run lifecycle on the database", () => {
  test("start, complete, reopen: the stored run follows and each step logs its entry with the suite id", async () => {
    const { store, operations } = await loaded();
    const run = makeRun({ id: "r1", suiteId: "s1", name: "Checkout Run 1", results: {} });
    await operations.startExecutionRun(run);
    await settle();
    expect(await stored("r1")).toEqual(run);

    const completed = operations.completeExecutionRun({ ...run, results: results({ "TC-1": "pass" }) });
    expect(store.getExecutionRunsSnapshot().executionRuns[0]).toBe(completed);
    await settle();
    expect(await stored("r1")).toMatchObject({ status: "completed", completedAt: completed.completedAt, results: { "TC-1": { result: "pass" } } });
    expect(completed.completedAt).not.toBeNull();
    expect(mocks.toast.success).toHaveBeenLastCalledWith("Execution run completed.");

    operations.reopenExecutionRun(completed);
    await settle();
    expect(await stored("r1")).toMatchObject({ status: "in_progress", completedAt: null });
    expect(mocks.toast.success).toHaveBeenLastCalledWith("Run reopened. You can edit results again.");

    expect(await activity()).toEqual([
      ['Reopened execution run "Checkout Run 1"', "s1"],
      ['Completed execution run "Checkout Run 1"', "s1"],
      ['Started execution run "Checkout Run 1"', "s1"],
    ]);
  });

  test("duplicate, soft delete, restore and delete forever write no activity", async () => {
    await mocks.provider.saveExecutionRun(makeRun({ id: "r1", name: "Nightly", status: "completed", results: results({ a: "fail" }) }));
    const { store, operations } = await loaded();
    const original = store.getExecutionRunsSnapshot().executionRuns[0];

    const copy = operations.duplicateExecutionRun(original);
    await settle();
    expect(await stored(copy.id)).toMatchObject({ name: "Nightly (Copy)", status: "in_progress", results: {} });
    expect(mocks.toast.success).toHaveBeenLastCalledWith('Duplicated "Nightly"');

    operations.moveRunToDeleted(original);
    await settle();
    expect((await stored("r1"))?.deletedAt).not.toBeNull();
    expect(mocks.toast.success).toHaveBeenLastCalledWith('Moved "Nightly" to Deleted.');

    operations.restoreDeletedRun(original);
    await settle();
    expect((await stored("r1"))?.deletedAt).toBeNull();

    operations.deleteRunForever(original);
    await settle();
    expect(await stored("r1")).toBeUndefined();
    expect(mocks.toast.success).toHaveBeenLastCalledWith('Permanently deleted "Nightly"');
    expect(store.getExecutionRunsSnapshot().executionRuns.map((run) => run.id)).toEqual([copy.id]);
    expect(await activity()).toEqual([]);
  });
});

describe("a write that fails", () => {
  test.each([
    { description: "starting", act: (ops: Ops, run: ExecutionRun) => ops.startExecutionRun(run) },
    { description: "completing", act: (ops: Ops, run: ExecutionRun) => ops.completeExecutionRun(run) },
    { description: "duplicating", act: (ops: Ops, run: ExecutionRun) => ops.duplicateExecutionRun(run) },
    { description: "deleting", act: (ops: Ops, run: ExecutionRun) => ops.moveRunToDeleted(run) },
  ])("$description: only the error shows, nothing is logged, and the screen goes back to what is stored", async ({ act }) => {
    const run = makeRun({ id: "r1", name: "Nightly" });
    await mocks.provider.saveExecutionRun(run);
    const { store, operations } = await loaded();
    vi.spyOn(mocks.provider, "saveExecutionRun").mockRejectedValueOnce(new Error("database is locked"));
    act(operations, store.getExecutionRunsSnapshot().executionRuns[0]);
    await settle();
    expect(mocks.toast.error).toHaveBeenCalledWith("Couldn't save your change: database is locked", expect.anything());
    expect(mocks.toast.success).not.toHaveBeenCalled();
    expect(await activity()).toEqual([]);
    expect(store.getExecutionRunsSnapshot().executionRuns).toEqual([run]);
  });
});

describe("loading the run store", () => {
  test("purges runs deleted more than 30 days ago and completes hand-edited rows", async () => {
    const ago = (days: number) => new Date(Date.now() - days * 86_400_000).toISOString();
    await mocks.provider.saveExecutionRun(makeRun({ id: "old", deletedAt: ago(31) }));
    await mocks.provider.saveExecutionRun(makeRun({ id: "recent", deletedAt: ago(29) }));
    const [{ user_email: user }] = host.rows("SELECT user_email FROM execution_runs LIMIT 1");
    host.rows("INSERT INTO execution_runs (id, user_email, suite_id, updated_at, data) VALUES ($1, $2, $3, $4, $5)", [
      "edited",
      String(user),
      "s1",
      new Date().toISOString(),
      JSON.stringify({ id: "edited", suiteId: "s1", startedAt: "2026-01-01T10:00:00.000Z", results: { "TC-1": { result: "pass" } } }),
    ]);
    const { store } = await loaded();
    const runs = store.getExecutionRunsSnapshot().executionRuns;
    expect(runs.map((run) => run.id)).toEqual(["edited", "recent"]);
    expect(runs[0]).toMatchObject({ name: "", environment: "QA", status: "in_progress", results: { "TC-1": { testCaseId: "TC-1", result: "pass", stepResults: [] } } });
    expect(host.rows("SELECT id FROM execution_runs ORDER BY id").map((row) => row.id)).toEqual(["edited", "recent"]);
  });
});

test("filed bug references are added to the stored case, joined by \", \"; other cases and members stay", async () => {
  await mocks.provider.saveExecutionRun(makeRun({ id: "r1", notes: "kept", results: results({ a: "fail", b: "pass" }) }));
  const { operations } = await loaded();
  await expect(operations.appendDefectReference("r1", "a", "SHOP-1 (https://x/browse/SHOP-1)")).resolves.toBe(true);
  await expect(operations.appendDefectReference("r1", "a", "SHOP-2 (https://x/browse/SHOP-2)")).resolves.toBe(true);
  // A case never saved in the run gets an entry of its own.
  await operations.appendDefectReference("r1", "new", "#4 (https://t/c/4)");
  const run = await stored("r1");
  expect(run?.results.a).toMatchObject({ result: "fail", defectRef: "SHOP-1 (https://x/browse/SHOP-1), SHOP-2 (https://x/browse/SHOP-2)" });
  expect(run?.results.b.defectRef).toBe("");
  expect(run?.results.new).toMatchObject({ testCaseId: "new", result: "no_run", defectRef: "#4 (https://t/c/4)" });
  expect(run?.notes).toBe("kept");
  await expect(operations.appendDefectReference("gone", "a", "x")).resolves.toBe(false);
});
