import { PageColumn, PageHeader } from "@/components/shell/page-header";

export default function EvidencePage() {
  return (
    <PageColumn>
      <PageHeader title="Evidence Vault" />
    </PageColumn>
  );
}
