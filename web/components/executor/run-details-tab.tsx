import type { TestCase } from "@/lib/generation/types";

// The case as written, read-only: headed values rather than form fields.
export function DetailsTab({ testCase }: { testCase: TestCase }) {
  const fields: [string, string][] = [
    ["Description", testCase.objective],
    ["Preconditions", testCase.preconditions],
    ["Test Data", testCase.testData],
  ];
  return (
    <div className="flex flex-col gap-3">
      {fields.map(([label, value]) => (
        <div key={label} className="flex flex-col gap-1">
          <h3 className="text-xs font-medium tracking-wide text-muted-foreground uppercase">{label}</h3>
          <p className="text-sm break-words whitespace-pre-wrap">{value.trim() === "" ? "—" : value}</p>
        </div>
      ))}
    </div>
  );
}
