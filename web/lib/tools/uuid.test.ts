import { describe, expect, test } from "vitest";
import { generateUuids, uuidCount } from "./uuid";

describe("UUID generation", () => {
  test.each([
    { text: "5", count: 5 },
    { text: "0", count: 1 },
    { text: "x", count: 1 },
    { text: "", count: 1 },
    { text: "-3", count: 1 },
    { text: "1000", count: 100 },
    { text: "100", count: 100 },
    { text: "2.7", count: 2 },
  ])("a count of $text makes $count", ({ text, count }) => {
    expect(uuidCount(text)).toBe(count);
  });

  test("each is a random version-4 UUID", () => {
    const uuids = generateUuids(100);
    expect(uuids).toHaveLength(100);
    for (const uuid of uuids) expect(uuid).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(new Set(uuids).size).toBe(100);
  });
});
