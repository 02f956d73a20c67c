import { Badge } from "@/components/ui/badge";
import type { Priority, Severity, TestCase, TestCategory } from "@/lib/generation/types";
import { CATEGORY_BADGE_CLASSES, PRIORITY_BADGE_CLASSES, SEVERITY_BADGE_CLASSES } from "@/lib/suites/constants";

export function CategoryBadge({ category }: { category: TestCategory }) {
  return (
    <Badge tone="none" className={CATEGORY_BADGE_CLASSES[category]}>
      {category}
    </Badge>
  );
}

export function SeverityBadge({ severity }: { severity: Severity }) {
  return (
    <Badge tone="none" className={SEVERITY_BADGE_CLASSES[severity]}>
      {severity}
    </Badge>
  );
}

export function PriorityBadge({ priority }: { priority: Priority }) {
  return (
    <Badge tone="none" className={PRIORITY_BADGE_CLASSES[priority]}>
      {priority}
    </Badge>
  );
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
