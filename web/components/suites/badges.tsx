import { memo } from "react";
import { Badge, badgeVariants } from "@/components/ui/badge";
import type { Priority, Severity, TestCase, TestCategory } from "@/lib/generation/types";
import { CATEGORY_BADGE_CLASSES, PRIORITY_BADGE_CLASSES, SEVERITY_BADGE_CLASSES } from "@/lib/suites/constants";
import { cn } from "@/lib/utils";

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

// A table draws three badges a row as it scrolls: each value's classes are
// merged once, and the cells are plain elements.
const merged = new Map<string, string>();
const badgeClass = (colours: string | undefined) => {
  const key = colours ?? "";
  let classes = merged.get(key);
  if (classes === undefined) {
    classes = cn(badgeVariants({ tone: "none" }), key);
    merged.set(key, classes);
  }
  return classes;
};

function BadgeCell({ text, colours }: { text: string; colours: string | undefined }) {
  return (
    <td className="px-2 py-2">
      <span data-slot="badge" className={badgeClass(colours)}>
        {text}
      </span>
    </td>
  );
}

// The category, severity and priority cells of a case's table row.
export const CaseBadgeCells = memo(function CaseBadgeCells({
  testCase,
}: {
  testCase: Pick<TestCase, "category" | "severity" | "priority">;
}) {
  return (
    <>
      <BadgeCell text={testCase.category} colours={CATEGORY_BADGE_CLASSES[testCase.category]} />
      <BadgeCell text={testCase.severity} colours={SEVERITY_BADGE_CLASSES[testCase.severity]} />
      <BadgeCell text={testCase.priority} colours={PRIORITY_BADGE_CLASSES[testCase.priority]} />
    </>
  );
});
