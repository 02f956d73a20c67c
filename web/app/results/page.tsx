import { Suspense } from "react";
import { ResultsRoute } from "@/components/results/results-route";

export default function Page() {
  return (
    <Suspense fallback={null}>
      <ResultsRoute />
    </Suspense>
  );
}
