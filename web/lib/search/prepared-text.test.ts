import { describe, expect, test, vi } from "vitest";
import { createSearchTexts, normalizeQuery } from "./prepared-text";

interface Note {
  title: string;
  tags: string[];
}

describe("prepared search texts", () => {
  test("made once per record object, lower-cased, and remade for a replaced record", () => {
    const textsOf = vi.fn((note: Note) => [note.title, ...note.tags]);
    const texts = createSearchTexts(textsOf);
    const notes: Note[] = [
      { title: "Login LOOPS", tags: ["Auth"] },
      { title: "Checkout", tags: [] },
    ];
    texts.prepare(notes);
    expect(textsOf).toHaveBeenCalledTimes(2);
    for (const query of ["l", "lo", "log", "login loops", "auth"]) expect(texts.of(notes[0]).includes(query)).toBe(true);
    expect(textsOf).toHaveBeenCalledTimes(2);

    const renamed = { ...notes[1], title: "Refunds" };
    expect(texts.of(renamed).includes("refunds")).toBe(true);
    expect(textsOf).toHaveBeenCalledTimes(3);
  });

  test.each([
    ["a space where the fields meet", "loops auth", false],
    ["inside one field", "ops", true],
    ["a final sigma lowered as it would be alone", "ας", true],
  ])("a query %s", (_, query, found) => {
    const texts = createSearchTexts((note: Note) => [note.title, ...note.tags]);
    expect(texts.of({ title: "Login loops ΑΣ", tags: ["auth"] }).includes(normalizeQuery(query))).toBe(found);
  });
});
