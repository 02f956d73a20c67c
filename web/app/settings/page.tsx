import { PageHeader } from "@/components/shell/page-header";

export default function SettingsPage() {
  return <PageHeader title="Settings" />;
}
