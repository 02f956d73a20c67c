import { PageHeader } from "@/components/shell/page-header";

export default function ResultsPage() {
  return <PageHeader title="Test Plan" />;
}
