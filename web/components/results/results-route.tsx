"use client";

import type { TestSuite } from "@/lib/generation/types";
import { ResultsPage } from "./results-page";

// jsPDF and the report code are fetched the first time a Test Plan is built.
const buildTestPlanPdf = (suite: TestSuite) => import("@/lib/exports/test-plan-pdf").then((module) => module.buildTestPlanPdf(suite));

export function ResultsRoute() {
  return <ResultsPage buildTestPlanPdf={buildTestPlanPdf} />;
}
