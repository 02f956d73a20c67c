// Our own overhead of one generation: the model answers at once (an
// in-process fetch returning a ready 60-case reply), so what is timed is the
// prompt building, JSON parsing, validation, step cleaning, traceability
// alignment and, in the second case, two follow-up merges.
import { bench, describe } from "vitest";
import { runGenerateQaAnalysis } from "@/lib/generation/workflow";
import { EMPTY_GENERATE_FORM, type GenerateForm } from "@/lib/generation/types";
import { DEFAULT_SETTINGS, type AppSettings } from "@/lib/settings/settings";
import { fakeAnalysis } from "../tests/fakes/model-chat.mjs";

const CATEGORIES = ["Functional", "Negative", "Validation", "Boundary", "Security", "UI"] as const;
const CRITERIA = Array.from({ length: 12 }, (_, i) => `Criterion ${i + 1}: the form handles case ${i + 1}`);

const form: GenerateForm = {
  ...EMPTY_GENERATE_FORM,
  featureName: "Checkout",
  module: "Payments",
  userStory: "As a shopper I pay for my basket.",
  acceptanceCriteria: CRITERIA.map((line) => `- ${line}`).join("\n"),
  businessRules: "Cards are validated before payment.",
  testingCategories: [...CATEGORIES],
};
// OpenAI straight from the page (the desktop route); the reply is serialised once.
const settings: AppSettings = { ...DEFAULT_SETTINGS, activeProvider: "openai", openai: { apiKey: "k", model: "" } };
(globalThis as { window?: unknown }).window = { __TEVARION__: {}, __TEVARION_TEST_VENDOR_URLS__: { openai: "http://fake.invalid" } };

const envelope = (answer: unknown) =>
  JSON.stringify({ choices: [{ message: { role: "assistant", content: JSON.stringify(answer) }, finish_reason: "stop" }] });

const withSteps = (answer: ReturnType<typeof fakeAnalysis>) => {
  for (const testCase of answer.testCases) testCase.steps = ["1. Open the checkout page.", "Step 2: Enter the card.", "3) Pay.", "expectedResults"];
  return answer;
};

const full = envelope(withSteps(fakeAnalysis({ featureName: "Checkout", categories: [...CATEGORIES], criteria: CRITERIA, casesPerCategory: 10 })));
const partial = [
  envelope(withSteps(fakeAnalysis({ featureName: "Checkout", categories: CATEGORIES.slice(0, 4), criteria: CRITERIA, casesPerCategory: 10 }))),
  envelope(withSteps(fakeAnalysis({ featureName: "Checkout follow-up", categories: ["Security"], criteria: CRITERIA, casesPerCategory: 10 }))),
  envelope(withSteps(fakeAnalysis({ featureName: "Checkout second", categories: ["UI"], criteria: CRITERIA, casesPerCategory: 10 }))),
];

function answering(replies: string[]) {
  let next = 0;
  globalThis.fetch = async () => new Response(replies[next++ % replies.length], { status: 200 });
}

// A figure for a run that failed or took another path would mean nothing.
for (const [replies, expected] of [[[full], 60], [partial, 60]] as const) {
  answering([...replies]);
  const result = await runGenerateQaAnalysis(form, settings);
  if (result.testCases.length !== expected) throw new Error(`expected ${expected} cases, got ${result.testCases.length}`);
}

describe("one generation, model answering at once", () => {
  bench(
    "60 cases in one answer",
    async () => {
      answering([full]);
      await runGenerateQaAnalysis(form, settings);
    },
    { time: 2000 },
  );
  bench(
    "40 cases and two follow-ups of 10",
    async () => {
      answering(partial);
      await runGenerateQaAnalysis(form, settings);
    },
    { time: 2000 },
  );
});
