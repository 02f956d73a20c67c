import { z } from "zod";
import { testSuiteSchema } from "@/lib/generation/types";

// What a stored suite may hold: the record schema, except that suites of
// earlier versions (and of the earlier edition's import) may lack a module,
// which the pages read as optional.
export const storedTestSuiteSchema = testSuiteSchema.extend({ module: z.string().optional() });

// Settings records are completed where they are used, field by field, so a
// stored one need only be an object.
export const storedSettingsSchema = z.looseObject({});
