"use client";

import { ListIcon } from "lucide-react";
import { useState } from "react";
import type { TestCase } from "@/lib/generation/types";
import { DEFAULT_TEST_CASE_FILTERS, type TestCaseFilters } from "@/lib/suites/test-case-filters";
import { SectionCard } from "./parts";
import { TestCaseStats } from "./test-case-stats";
import { TestPlanCaseTable, type FocusRequest } from "./test-plan-case-table";

// The filters live here: the statistics and the table share them.
export function TestCaseSection({
  testCases,
  featureName,
  module,
  onTestCasesChange,
  focusRequest,
  flashed,
}: {
  testCases: TestCase[];
  featureName: string;
  module: string;
  onTestCasesChange: (testCases: TestCase[]) => void;
  focusRequest: FocusRequest | null;
  flashed: boolean;
}) {
  const [filters, setFilters] = useState<TestCaseFilters>({ ...DEFAULT_TEST_CASE_FILTERS });
  return (
    <div className="grid gap-4">
      <TestCaseStats testCases={testCases} filters={filters} onFiltersChange={setFilters} />
      {/* A shadow around a card thousands of rows tall is painted again on
          every scrolled frame, which halves the frame rate here. */}
      <SectionCard id="section-test-cases" title="Detailed Test Cases" icon={<ListIcon />} flashed={flashed} className="shadow-none">
        <TestPlanCaseTable
          testCases={testCases}
          featureName={featureName}
          module={module}
          filters={filters}
          onFiltersChange={setFilters}
          onTestCasesChange={onTestCasesChange}
          focusRequest={focusRequest}
        />
      </SectionCard>
    </div>
  );
}
