import { describe, expect, test } from "vitest";
import { errorMessage } from "./error-message";

describe("errorMessage", () => {
  test.each([
    ["an Error gives its message", new Error("database is locked"), undefined, "database is locked"],
    ["a DOMException gives its message", new DOMException("The operation was aborted.", "AbortError"), undefined, "The operation was aborted."],
    ["a thrown text is the text", "disk full", undefined, "disk full"],
    ["another value is written out", 42, undefined, "42"],
    ["an Error without a message gives the fallback", new Error(""), "Failed to optimize suite.", "Failed to optimize suite."],
    ["a blank text gives the fallback", "  ", "Failed.", "Failed."],
    ["another value gives the fallback when one is named", { code: 13 }, "Failed.", "Failed."],
    ["an Error without a message and no fallback is empty", new Error(""), undefined, ""],
  ])("%s", (_what, error, fallback, expected) => {
    expect(errorMessage(error, fallback)).toBe(expected);
  });
});
