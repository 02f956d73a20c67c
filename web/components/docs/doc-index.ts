// The guide's sections without their prose: what the search looks at.

export const DOC_CATEGORIES = ["Getting Started", "How It Works", "Best Practices", "Reference", "Privacy", "Troubleshooting"] as const;
export type DocCategory = (typeof DOC_CATEGORIES)[number];

export const DOC_SECTION_IDS = [
  "choose-provider",
  "generate-test-cases",
  "review-results",
  "manual-editing",
  "export-test-cases",
  "manage-test-suites",
  "qa-toolbox",
  "executions-evidence",
  "kanban-board",
  "knowledge-hub",
  "global-search",
  "how-it-generates",
  "writing-better-requirements",
  "technical-details",
  "data-privacy",
  "backups",
  "ollama-setup",
] as const;
export type DocSectionId = (typeof DOC_SECTION_IDS)[number];

export interface DocSectionInfo {
  id: DocSectionId;
  category: DocCategory;
  title: string;
  // Lower-case words, searched but never shown.
  keywords: string;
}

export const DOC_SECTIONS: readonly DocSectionInfo[] = [
  {
    id: "choose-provider",
    category: "Getting Started",
    title: "1. Choose an AI provider",
    keywords: "settings api key byok anthropic openai gemini ollama local model connection",
  },
  {
    id: "generate-test-cases",
    category: "Getting Started",
    title: "2. Generate test cases",
    keywords:
      "feature name module user story acceptance criteria business rules additional context api documentation ui notes testing options categories generate button",
  },
  {
    id: "review-results",
    category: "Getting Started",
    title: "3. Review your results",
    keywords:
      "results page tabs overview scenarios test cases coverage stat tiles requirement summary business rules gaps risk assessment traceability matrix",
  },
  {
    id: "manual-editing",
    category: "Getting Started",
    title: "4. Edit test cases manually",
    keywords: "add test case insert row delete duplicate edit customize manual results page",
  },
  {
    id: "export-test-cases",
    category: "Getting Started",
    title: "5. Export your test cases",
    keywords: "export excel csv json markdown pdf test plan azure devops jira xray testrail download result column summary sheet bulk",
  },
  {
    id: "manage-test-suites",
    category: "Getting Started",
    title: "6. Manage your test suites",
    keywords: "dashboard test suites page search sort ai insights drag reorder drawer recent activity kpi stat tiles import export json",
  },
  {
    id: "qa-toolbox",
    category: "Getting Started",
    title: "7. Use the QA Toolbox",
    keywords:
      "tools toolbox json formatter diff regex tester jwt decoder timestamp converter test data generator media compressor image video file generator boundary values uuid bug report offline pin alarm timer",
  },
  {
    id: "executions-evidence",
    category: "Getting Started",
    title: "8. Execute suites and manage evidence",
    keywords:
      "executions executor evidence vault run test case pass fail blocked no run case pin execute trends flaky file bug report defects risk heatmap severity priority",
  },
  {
    id: "kanban-board",
    category: "Getting Started",
    title: "9. Track QA tasks with Kanban",
    keywords: "kanban board task tracking notes to do in progress done priority labels due date recycle bin drag drop ai summary",
  },
  {
    id: "knowledge-hub",
    category: "Getting Started",
    title: "10. Document knowledge in the Knowledge Hub",
    keywords: "knowledge hub documentation wiki business rules api docs sql environment setup known issues templates markdown editor",
  },
  {
    id: "global-search",
    category: "Getting Started",
    title: "11. Find anything fast with global search",
    keywords: "search ctrl k command palette global find test suites knowledge hub kanban evidence vault",
  },
  {
    id: "how-it-generates",
    category: "How It Works",
    title: "How it generates test cases",
    keywords: "ai analyze prompt schema json validation approach principles testing categories fields",
  },
  {
    id: "writing-better-requirements",
    category: "Best Practices",
    title: "Writing requirements that produce better output",
    keywords: "acceptance criteria business rules edge cases api documentation feature module tips",
  },
  {
    id: "technical-details",
    category: "Reference",
    title: "Technical details",
    keywords: "aiprovider architecture next.js typescript tailwind css base ui zod anthropic sdk gtk webkitgtk sqlite tech stack",
  },
  {
    id: "data-privacy",
    category: "Privacy",
    title: "Data & privacy",
    keywords: "local storage account server database browser clear data sqlite guest desktop get started",
  },
  {
    id: "backups",
    category: "Privacy",
    title: "Backups & deleting your data",
    keywords: "backup restore auto backup export import delete everything danger zone folder alarm kanban localstorage",
  },
  {
    id: "ollama-setup",
    category: "Troubleshooting",
    title: "Setting up local Ollama",
    keywords:
      "ollama local model setup guide 502 couldn't reach ollama connection failed keep alive keepalive gpu cpu memory ram cold start warm up detect models",
  },
];

export const sectionsOf = (category: DocCategory) => DOC_SECTIONS.filter((section) => section.category === category);

export const firstSectionOf = (category: DocCategory): DocSectionId => sectionsOf(category)[0].id;

// Titles, category names and keywords are searched; the prose is not.
export function searchDocSections(query: string): DocSectionInfo[] {
  const needle = query.trim().toLowerCase();
  if (needle === "") return [];
  return DOC_SECTIONS.filter(
    (section) =>
      section.title.toLowerCase().includes(needle) ||
      section.category.toLowerCase().includes(needle) ||
      section.keywords.toLowerCase().includes(needle),
  );
}

export const noDocsMatchText = (query: string) => `No documentation matches "${query}".`;
