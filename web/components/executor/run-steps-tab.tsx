import { Input } from "@/components/ui/input";
import { stepActual, withStepResult } from "@/lib/executions/run-draft";
import type { TestCase } from "@/lib/generation/types";
import { cn } from "@/lib/utils";
import { TEXTAREA, type EditProps } from "./run-tab-parts";

export function StepsTab({ testCase, draft, disabled, edit }: EditProps & { testCase: TestCase; disabled: boolean }) {
  return (
    <div className="flex flex-col gap-3">
      {testCase.steps.length > 0 && (
        <table className="w-full table-fixed text-sm">
          <thead className="text-left text-xs text-muted-foreground">
            <tr>
              <th className="w-10 pb-1 font-medium">Step</th>
              <th className="pb-1 font-medium">Action</th>
              <th className="w-[42%] pb-1 font-medium">Actual Result</th>
            </tr>
          </thead>
          <tbody>
            {testCase.steps.map((step, index) => (
              <tr key={index} className="border-t border-border align-top">
                <td className="py-1.5 tabular-nums text-muted-foreground">{index + 1}</td>
                <td className="py-1.5 pr-2 break-words whitespace-pre-wrap">{step}</td>
                <td className="py-1">
                  <Input
                    aria-label={`Actual result of step ${index + 1}`}
                    className="h-8"
                    disabled={disabled}
                    value={stepActual(draft.stepResults, index)}
                    onChange={(event) => {
                      const text = event.currentTarget.value;
                      edit((current) => ({ ...current, stepResults: withStepResult(current.stepResults, index, text) }));
                    }}
                  />
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      <p className="text-sm break-words whitespace-pre-wrap">
        <span className="font-medium">Expected: </span>
        {testCase.expectedResults}
      </p>
      <label className="flex flex-col gap-1 text-sm font-medium">
        Actual Result (Overall)
        <textarea
          rows={2}
          disabled={disabled}
          value={draft.actualResult}
          onChange={(event) => {
            const text = event.currentTarget.value;
            edit((current) => ({ ...current, actualResult: text }));
          }}
          className={cn(TEXTAREA, "font-normal")}
        />
      </label>
    </div>
  );
}
