import type { Priority, Severity, TestCase, TestCategory } from "@/lib/generation/types";
import { CATEGORY_BADGE_CLASSES, PRIORITY_BADGE_CLASSES, SEVERITY_BADGE_CLASSES } from "@/lib/suites/constants";
import { cn } from "@/lib/utils";

const BASE = "inline-flex items-center rounded-md border px-1.5 py-0.5 text-xs font-medium whitespace-nowrap";

export function CategoryBadge({ category }: { category: TestCategory }) {
  return <span className={cn(BASE, CATEGORY_BADGE_CLASSES[category])}>{category}</span>;
}

export function SeverityBadge({ severity }: { severity: Severity }) {
  return <span className={cn(BASE, SEVERITY_BADGE_CLASSES[severity])}>{severity}</span>;
}

export function PriorityBadge({ priority }: { priority: Priority }) {
  return <span className={cn(BASE, PRIORITY_BADGE_CLASSES[priority])}>{priority}</span>;
}

// The category, severity and priority cells of a case's table row.
export function CaseBadgeCells({ testCase }: { testCase: Pick<TestCase, "category" | "severity" | "priority"> }) {
  return (
    <>
      <td className="px-3 py-2">
        <CategoryBadge category={testCase.category} />
      </td>
      <td className="px-3 py-2">
        <SeverityBadge severity={testCase.severity} />
      </td>
      <td className="px-3 py-2">
        <PriorityBadge priority={testCase.priority} />
      </td>
    </>
  );
}
