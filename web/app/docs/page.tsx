import { DocsPage } from "@/components/docs/docs-page";

export default function Docs() {
  return <DocsPage />;
}
