// The release notes of the "/updates" page, newest first. The Settings page's
// "What's New" card has its own, shorter text.

export interface Release {
  version: string;
  items: readonly string[];
}

export const RELEASE_NOTES: readonly Release[] = [
  {
    version: "1.5.0",
    items: [
      "Pass-rate trends and flaky-test detection: the Trends view charts a suite's pass rate run after run and lists the tests that keep flipping between pass and fail, and a new dashboard card shows the flakiest tests across all suites.",
      "File Bug Report: from a failed test case, the AI drafts a bug report that you edit and file in Jira, Azure DevOps, GitHub or Trello, with the case's evidence attached.",
      "New Defects and Risk views: every defect recorded in your runs in one place, and test cases ranked by risk, with the \"Risk by Feature\" heatmap.",
      "Save any execution run as a summary PDF with its details, statistics and results.",
      "Run history: delete several runs at once, edit a run's browser and device, and read run states from colour-coded badges.",
      "Ctrl+K (Cmd+K on a Mac) now jumps to the search box on the Docs page, as it already did in the Knowledge Hub.",
      "Import a suite from a JSON export, and a test case's id can no longer be edited once it is made.",
      "Kanban Summarize: an AI-written stand-up summary of your board.",
      "New Alarm tool in the Toolbox: set a time of day and get a full-screen alert with sound, whatever page you are on.",
      "Security hardening: attachment ids are checked before any file is read or written, and Kanban card text can no longer steer the summary prompt.",
      "Cancelling a save dialog no longer shows a success message.",
    ],
  },
  {
    version: "1.4.0",
    items: [
      "Optimize Suite finds duplicate test cases and fills coverage gaps in a suite.",
      "Review Accuracy has the AI check each test case against its requirement and flag the ones that don't hold.",
      "Select several suites, evidence cases or Knowledge Hub articles and delete them in one go.",
      "Fixed: test-case numbers no longer skip or repeat after missing categories are topped up.",
      "A sharper generation prompt for more precise test cases.",
      "Five example requirements on the Generate page to start from.",
      "Copy for BA/PO on the requirement gaps card copies the open questions for your analyst or product owner.",
      "Runs of a deleted suite can now be deleted too.",
    ],
  },
  {
    version: "1.3.0",
    items: [
      "The Knowledge Hub: a Markdown wiki for your team's QA knowledge, with categories, templates and attachments.",
      "Kanban: task types, attachments, pinning, a row of stat tiles that filter the board, and reordering.",
      "The Recycle Bin moved into the suite list of the Test Suites page.",
      "Every search box has a clear button.",
      "Drag and drop and right-click menus in the Knowledge Hub and on the Kanban board.",
      "Knowledge Hub and Kanban actions are recorded in the activity log.",
      "A redesigned dashboard.",
      "Avg Duration was removed from the run insights.",
      "Backups and Delete Everything now cover every part of the database.",
      "The demo data tool, which was only meant for development, was removed.",
    ],
  },
  {
    version: "1.2.0",
    items: [
      "The Kanban board, for tracking your QA tasks.",
      "A Recycle Bin for suites and Kanban tasks; what you delete is removed for good after 30 days.",
    ],
  },
  {
    version: "1.1.0",
    items: [
      "Import user stories from Jira, Azure DevOps, GitHub and Trello.",
      "More reliable generation: missing categories are topped up, and acceptance criteria and traceability come out the same way every time.",
      "A strengthened generation prompt.",
      "Add missing coverage on the Results page writes test cases for requested categories that have none.",
      "A rebuilt Excel export.",
    ],
  },
  {
    version: "1.0.0",
    items: [
      "First release: generate test cases across 11 testing categories, as numbered steps or in Gherkin.",
      "Execution runs to record a result for every test case.",
      "The Evidence Vault for screenshots, recordings and documents.",
      "The QA Toolbox of everyday utilities.",
      "Four AI providers: Anthropic, OpenAI and Gemini with your own key, and local Ollama, each with model detection.",
      "The Test Suites workspace, with AI Insights and traceability.",
      "Exports to Excel, Azure DevOps, Xray and TestRail CSV, Markdown, JSON and PDF.",
      "The desktop app, with its own window frame and a guard against a second copy running.",
      "Your data in SQLite, on the web and on the desktop.",
      "Auto Backup, alongside manual backup, restore and Delete Everything.",
    ],
  },
];
