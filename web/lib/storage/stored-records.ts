import { z } from "zod";
import { riskItemSchema, suiteAnalysisSchema, testSuiteSchema } from "@/lib/generation/types";

// What a stored suite may hold: the record schema, except for members that
// suites of earlier versions (and of the earlier edition's import) may lack
// and that the pages read as optional.
export const storedTestSuiteSchema = testSuiteSchema.extend({
  module: z.string().optional(),
  analysis: suiteAnalysisSchema
    .extend({ risks: z.array(riskItemSchema.partial({ likelihood: true, impact: true, mitigation: true })) })
    .optional(),
});

// Settings records are completed where they are used, field by field, so a
// stored one need only be an object.
export const storedSettingsSchema = z.looseObject({});
