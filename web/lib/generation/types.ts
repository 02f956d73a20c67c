import { z } from "zod";
import { aiProviderIdSchema } from "@/lib/settings/settings";

// The order here is the order of every category list the user sees and of the
// enumerations sent to the models.
export const TEST_CATEGORIES = [
  "Functional",
  "Negative",
  "Validation",
  "Boundary",
  "API",
  "UI",
  "Integration",
  "Regression",
  "Security",
  "Accessibility",
  "Exploratory",
] as const;
export const testCategorySchema = z.enum(TEST_CATEGORIES);
export type TestCategory = z.infer<typeof testCategorySchema>;

export const LEVELS = ["High", "Medium", "Low"] as const;
export const levelSchema = z.enum(LEVELS);
export type Level = z.infer<typeof levelSchema>;

export const PRIORITIES = LEVELS;
export const prioritySchema = levelSchema;
export type Priority = Level;

export const SEVERITIES = ["Critical", "Major", "Minor", "Trivial"] as const;
export const severitySchema = z.enum(SEVERITIES);
export type Severity = z.infer<typeof severitySchema>;

export const TEST_CASE_FORMATS = ["standard", "gherkin"] as const;
export const testCaseFormatSchema = z.enum(TEST_CASE_FORMATS);
export type TestCaseFormat = z.infer<typeof testCaseFormatSchema>;

// Members in the order the models are asked for them; z.object keeps that order
// in the parsed value and drops members it does not name.
export const testCaseSchema = z.object({
  id: z.string(),
  title: z.string(),
  objective: z.string(),
  feature: z.string(),
  module: z.string(),
  requirementReference: z.string(),
  category: testCategorySchema,
  priority: prioritySchema,
  severity: severitySchema,
  preconditions: z.string(),
  testData: z.string(),
  steps: z.array(z.string()),
  expectedResults: z.string(),
  automationCandidate: z.boolean(),
  notes: z.string(),
});
export type TestCase = z.infer<typeof testCaseSchema>;

export const requirementSummarySchema = z.object({
  featureName: z.string(),
  objective: z.string(),
  primaryActors: z.array(z.string()),
  affectedModules: z.array(z.string()),
  mainWorkflow: z.string(),
});
export type RequirementSummary = z.infer<typeof requirementSummarySchema>;

export const riskItemSchema = z.object({
  area: z.string(),
  level: levelSchema,
  explanation: z.string(),
  likelihood: levelSchema,
  impact: levelSchema,
  mitigation: z.string(),
});
export type RiskItem = z.infer<typeof riskItemSchema>;

// The model is always asked for every member, but a stored suite may come
// from an earlier answer or a hand-written file without the last three.
export const suiteRiskSchema = riskItemSchema.partial({ likelihood: true, impact: true, mitigation: true });
export type SuiteRisk = z.infer<typeof suiteRiskSchema>;

export const scenarioItemSchema = z.object({
  title: z.string(),
  description: z.string(),
  category: testCategorySchema,
});
export type ScenarioItem = z.infer<typeof scenarioItemSchema>;

export const traceabilityEntrySchema = z.object({
  acceptanceCriterion: z.string(),
  testCaseIds: z.array(z.string()),
});
export type TraceabilityEntry = z.infer<typeof traceabilityEntrySchema>;

// The analysis of a generated suite: the model's answer without its test
// cases, which the suite holds itself.
export const suiteAnalysisSchema = z.object({
  summary: requirementSummarySchema,
  businessRules: z.array(z.string()),
  gaps: z.array(z.string()),
  risks: z.array(suiteRiskSchema),
  scenarios: z.array(scenarioItemSchema),
  traceability: z.array(traceabilityEntrySchema),
});
export type SuiteAnalysis = z.infer<typeof suiteAnalysisSchema>;

export const generateFormSchema = z.object({
  featureName: z.string(),
  module: z.string(),
  requirementRef: z.string(),
  userStory: z.string(),
  acceptanceCriteria: z.string(),
  businessRules: z.string(),
  additionalContext: z.string(),
  apiDocumentation: z.string(),
  uiNotes: z.string(),
  testingCategories: z.array(testCategorySchema),
  testCaseFormat: testCaseFormatSchema,
});
export type GenerateForm = z.infer<typeof generateFormSchema>;

export const EMPTY_GENERATE_FORM: Readonly<GenerateForm> = Object.freeze({
  featureName: "",
  module: "",
  requirementRef: "",
  userStory: "",
  acceptanceCriteria: "",
  businessRules: "",
  additionalContext: "",
  apiDocumentation: "",
  uiNotes: "",
  testingCategories: Object.freeze(["Functional", "Validation", "Negative"]) as TestCategory[],
  testCaseFormat: "standard",
});

// A suite made by hand keeps only the first fields of a form, so the stored
// input may lack the rest.
export const suiteInputSchema = generateFormSchema.partial({
  requirementRef: true,
  businessRules: true,
  additionalContext: true,
  apiDocumentation: true,
  uiNotes: true,
  testCaseFormat: true,
});
export type SuiteInput = z.infer<typeof suiteInputSchema>;

export const testSuiteSchema = z.object({
  id: z.string(),
  featureName: z.string(),
  module: z.string(),
  provider: aiProviderIdSchema,
  model: z.string().optional(),
  createdAt: z.string(),
  input: suiteInputSchema,
  testCases: z.array(testCaseSchema),
  analysis: suiteAnalysisSchema.optional(),
  generationDurationMs: z.number().optional(),
  deletedAt: z.string().nullable().optional(),
});
export type TestSuite = z.infer<typeof testSuiteSchema>;
