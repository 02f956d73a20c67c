import { PageHeader } from "@/components/shell/page-header";

export default function ActivityPage() {
  return <PageHeader title="Activity" />;
}
