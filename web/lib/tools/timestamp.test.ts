import { describe, expect, test } from "vitest";
import { parseTimestamp, timestampTiles } from "./timestamp";

describe("parseTimestamp", () => {
  test.each([
    { text: "1751848200", iso: "2025-07-07T00:30:00.000Z", what: "ten digits are seconds" },
    { text: " 1751848200000 ", iso: "2025-07-07T00:30:00.000Z", what: "thirteen digits are milliseconds" },
    { text: "999999999999", iso: "+033658-09-27T01:46:39.000Z", what: "twelve digits are still seconds" },
    { text: "0", iso: "1970-01-01T00:00:00.000Z", what: "zero is the epoch" },
    { text: "2026-07-07T09:15:00Z", iso: "2026-07-07T09:15:00.000Z", what: "an ISO text" },
    { text: "2026-07-07T09:15:00.250+02:00", iso: "2026-07-07T07:15:00.250Z", what: "an ISO text with an offset" },
  ])("$what", ({ text, iso }) => {
    expect(parseTimestamp(text)?.toISOString()).toBe(iso);
  });

  test.each(["abc", "", "   ", "-", "99999999999999999999"])("%j does not parse", (text) => {
    expect(parseTimestamp(text)).toBeNull();
  });

  test("the tiles in their order, compared with the clock's reading", () => {
    const date = new Date(Date.UTC(2026, 6, 7, 9, 15, 0, 999));
    const tiles = timestampTiles(date, date.getTime() + 2 * 86_400_000, "en-US");
    expect(tiles.map((tile) => tile.label)).toEqual([
      "Epoch (seconds)",
      "Epoch (milliseconds)",
      "Relative",
      "ISO 8601 (UTC)",
      "Local",
      "Day of week",
    ]);
    expect(tiles.slice(0, 4).map((tile) => tile.value)).toEqual(["1783415700", "1783415700999", "2 days ago", "2026-07-07T09:15:00.999Z"]);
    expect(tiles[5].value).toBe(date.toLocaleDateString("en-US", { weekday: "long" }));
  });
});
