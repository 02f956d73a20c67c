import { describe, expect, test } from "vitest";
import { foldKey, normalizeSteps, reconcileTraceability } from "./normalize";
import type { TraceabilityEntry } from "./types";

describe("normalizeSteps", () => {
  test.each([
    ["Step N: prefix", "Step 3: Click Save", ["Click Save"]],
    ["N) prefix", "3) Click Save", ["Click Save"]],
    ["N - prefix", "10 - Click Save", ["Click Save"]],
    ["any case, blanks around", "  STEP  12 .  Click Save  ", ["Click Save"]],
    ["a number without punctuation stays", "3 Click Save", ["3 Click Save"]],
    ["only one prefix goes", "1. 2. Click Save", ["2. Click Save"]],
    ["a member name is dropped", "Expected Results:", []],
    ["a member name in other spelling is dropped", "test_data", []],
    ["a member name after numbering is dropped", "4. Notes", []],
    ["an empty step is dropped", "  2.  ", []],
    ["text that only contains a member name stays", "Check the notes field", ["Check the notes field"]],
    ["a mark at the end of the step goes", "7.", []],
    ["a date stays", "2024-01-01 is accepted", ["2024-01-01 is accepted"]],
    ["a decimal stays", "1.5 kg is the limit", ["1.5 kg is the limit"]],
    ["a version stays", "2.0.1 is installed", ["2.0.1 is installed"]],
    ["a time stays", "10:30 the job runs", ["10:30 the job runs"]],
    ["a hyphenated number stays", "1-click checkout works", ["1-click checkout works"]],
    ["a step word before a date stays", "Step 2024-01-01 is picked", ["Step 2024-01-01 is picked"]],
    ["a mark before a date goes, the date stays", "3. 2024-01-01 is accepted", ["2024-01-01 is accepted"]],
  ])("%s", (_label, step, expected) => {
    expect(normalizeSteps([step])).toEqual(expected);
  });
});

test.each([
  ["Valid Login!", "valid login"],
  ["  --User--can  log_in-- ", "user can log in"],
  ["—", ""],
])("foldKey(%j) is %j", (text, expected) => {
  expect(foldKey(text)).toBe(expected);
});

const entry = (acceptanceCriterion: string, ...testCaseIds: string[]): TraceabilityEntry => ({ acceptanceCriterion, testCaseIds });

describe("reconcileTraceability", () => {
  test.each<[string, string, TraceabilityEntry[], TraceabilityEntry[]]>([
    [
      "exact labels follow the criteria's order, each label its own ids",
      "- Valid login works\n- Wrong password is rejected",
      [entry("wrong password is rejected.", "TC-2"), entry("Valid login works", "TC-1"), entry("Unrelated", "TC-9")],
      [entry("Valid login works", "TC-1"), entry("Wrong password is rejected", "TC-2")],
    ],
    [
      "exact labels take the first entry with the key",
      "A rule",
      [entry("a rule", "TC-1"), entry("A RULE", "TC-2")],
      [entry("A rule", "TC-1")],
    ],
    [
      "a Gherkin scenario of three lines unites three differently worded entries",
      "Scenario: Login\nGiven a user\nWhen they sign in\nThen the dashboard shows",
      [entry("user exists", "TC-1"), entry("signs in", "TC-2", "TC-1"), entry("sees dashboard", "TC-3")],
      [entry("Login", "TC-1", "TC-2", "TC-3")],
    ],
    [
      "line count hands out consecutive slices, none to an item without lines",
      "Scenario: Empty\nScenario: One\nGiven a\nScenario: Two\nGiven b\nGiven c",
      [entry("x", "TC-1"), entry("y", "TC-2"), entry("z", "TC-3", "TC-2")],
      [entry("Empty"), entry("One", "TC-1"), entry("Two", "TC-2", "TC-3")],
    ],
    [
      "fuzzy matching by equal, contained or containing keys",
      "- Users can log in with email\n- Password reset sends a mail",
      [entry("log in with email", "TC-1"), entry("Password reset sends a mail to the user", "TC-2"), entry("other", "TC-3")],
      [entry("Users can log in with email", "TC-1"), entry("Password reset sends a mail", "TC-2")],
    ],
    [
      "a scenario's name counts in the fuzzy step, beside its lines",
      "Scenario: Valid login\nGiven a registered user\nWhen they sign in with the right password\nThen the dashboard shows\n" +
        "Scenario: Locked out\nGiven three failed attempts\nThen the account is locked",
      [entry("Valid login", "TC-1"), entry("the account is locked", "TC-2")],
      [entry("Valid login", "TC-1"), entry("Locked out", "TC-2")],
    ],
    [
      "an entry folding to an empty key joins no item in the fuzzy step",
      "- First\n- Second",
      [entry("!!!", "TC-7"), entry("first", "TC-1"), entry("x", "TC-2"), entry("y", "TC-3")],
      [entry("First", "TC-1"), entry("Second")],
    ],
    [
      "containment is on whole words: valid login is not inside invalid login",
      "- Valid login\n- Invalid login is refused",
      [entry("valid login", "TC-1"), entry("invalid login", "TC-2"), entry("x", "TC-3")],
      [entry("Valid login", "TC-1"), entry("Invalid login is refused", "TC-2")],
    ],
    [
      "an exact key claims its entry before any containment",
      "- Login\n- Login with SSO\n- Logout",
      [entry("login", "TC-1"), entry("Login with SSO", "TC-2"), entry("user can logout", "TC-3"), entry("other", "TC-9")],
      [entry("Login", "TC-1"), entry("Login with SSO", "TC-2"), entry("Logout", "TC-3")],
    ],
  ])("%s", (_label, acceptanceCriteria, traceability, expected) => {
    const analysis = { gaps: ["kept"], traceability };
    expect(reconcileTraceability(analysis, { acceptanceCriteria })).toEqual({ gaps: ["kept"], traceability: expected });
  });

  test("criteria without items leave the analysis as it is", () => {
    const analysis = { traceability: [entry("Model wording", "TC-1")] };
    expect(reconcileTraceability(analysis, { acceptanceCriteria: " \n- \n" })).toBe(analysis);
  });

  test("copied id lists are not shared with the model's answer", () => {
    const traceability = [entry("A", "TC-1")];
    const result = reconcileTraceability({ traceability }, { acceptanceCriteria: "A" });
    result.traceability[0].testCaseIds.push("TC-2");
    expect(traceability[0].testCaseIds).toEqual(["TC-1"]);
  });
});
