// @vitest-environment happy-dom
import { describe, expect, test } from "vitest";
import { makeRun, makeSuite } from "@/lib/storage/testing/fixtures";
import {
  FAVORITE_SUITES_KEY,
  lastExecutedAt,
  parseSuiteIdList,
  readFavoriteSuiteIds,
  readRecentSuiteIds,
  rememberStartedSuite,
  RECENT_SUITES_KEY,
  suiteOptionGroups,
  toggleFavoriteSuite,
  withRecentSuite,
} from "./suite-picks";

describe("stored suite id lists", () => {
  test.each([
    { description: "missing", text: null, ids: [] },
    { description: "not JSON", text: "[oops", ids: [] },
    { description: "not an array", text: '{"a":1}', ids: [] },
    { description: "members that are not texts dropped", text: '["a", 1, null, "b", ["c"]]', ids: ["a", "b"] },
  ])("$description", ({ text, ids }) => {
    expect(parseSuiteIdList(text)).toEqual(ids);
  });

  test.each([
    { description: "a new suite goes first", before: ["a", "b"], started: "c", after: ["c", "a", "b"] },
    { description: "starting the same suite again keeps it once, first", before: ["a", "b", "c"], started: "b", after: ["b", "a", "c"] },
    { description: "a sixth suite drops the oldest", before: ["e", "d", "c", "b", "a"], started: "f", after: ["f", "e", "d", "c", "b"] },
  ])("recents: $description", ({ before, started, after }) => {
    expect(withRecentSuite(before, started)).toEqual(after);
  });

  test("favourites and recents are kept under their keys", () => {
    localStorage.setItem(RECENT_SUITES_KEY, "not json");
    rememberStartedSuite("s1");
    rememberStartedSuite("s2");
    toggleFavoriteSuite("s2");
    toggleFavoriteSuite("s1");
    toggleFavoriteSuite("s2");
    expect(JSON.parse(localStorage.getItem(RECENT_SUITES_KEY)!)).toEqual(["s2", "s1"]);
    expect(JSON.parse(localStorage.getItem(FAVORITE_SUITES_KEY)!)).toEqual(["s1"]);
    expect([readRecentSuiteIds(), readFavoriteSuiteIds()]).toEqual([["s2", "s1"], ["s1"]]);
  });
});

describe("start dialog rows", () => {
  const suites = ["Checkout", "Cart", "Login", "Search", "Profile"].map((name, index) =>
    makeSuite({ id: `s${index + 1}`, featureName: name, module: index === 4 ? "Account Login" : "Shop" }),
  );
  const names = (list: { featureName: string }[]) => list.map((suite) => suite.featureName);

  test("favourites in suite order, then recents that are not favourites in recent order, then the rest", () => {
    const groups = suiteOptionGroups(suites, ["s4", "s1"], ["s3", "gone", "s4", "s2"], "");
    expect([names(groups.favorites), names(groups.recent), names(groups.others)]).toEqual([
      ["Checkout", "Search"],
      ["Login", "Cart"],
      ["Profile"],
    ]);
  });

  test("a search lists every match, favourites and recents included, in suite order, by name or module", () => {
    const groups = suiteOptionGroups(suites, ["s3"], ["s5"], "  LOGIN ");
    expect([names(groups.favorites), names(groups.recent), names(groups.others)]).toEqual([[], [], ["Login", "Profile"]]);
  });

  test("last executed is the latest start among runs that are not deleted, archived ones included", () => {
    const runs = [
      makeRun({ id: "a", suiteId: "s1", startedAt: "2026-01-05T00:00:00.000Z", archivedAt: "2026-01-06T00:00:00.000Z" }),
      makeRun({ id: "b", suiteId: "s1", startedAt: "2026-01-09T00:00:00.000Z", deletedAt: "2026-01-10T00:00:00.000Z" }),
      makeRun({ id: "c", suiteId: "s1", startedAt: "2026-01-02T00:00:00.000Z" }),
      makeRun({ id: "d", suiteId: "s2", startedAt: "2026-01-08T00:00:00.000Z", deletedAt: "2026-01-10T00:00:00.000Z" }),
    ];
    expect([lastExecutedAt(runs, "s1"), lastExecutedAt(runs, "s2")]).toEqual(["2026-01-05T00:00:00.000Z", null]);
  });
});
