import { GeneratePage } from "@/components/generate/generate-page";

export default function GenerateRoute() {
  return <GeneratePage />;
}
