import { PageHeader } from "@/components/shell/page-header";

export default function GeneratePage() {
  return <PageHeader title="Generate Test Cases" />;
}
