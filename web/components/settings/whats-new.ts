// The Updates tab's "What's New" list, newest first. The "/updates" page has
// its own, longer text.

export interface WhatsNewRelease {
  version: string;
  items: readonly string[];
}

export const WHATS_NEW: readonly WhatsNewRelease[] = [
  {
    version: "1.5.0",
    items: [
      "Pass-rate trends and flaky tests, with a dashboard card",
      "AI-drafted bug reports filed to four trackers, with evidence",
      "Defects and Risk views with the Risk by Feature heatmap",
      "Execution summary PDF",
      "Bulk delete in run history, editable browser and device, coloured status badges",
      "Ctrl+K focuses the Docs and Knowledge Hub search boxes",
      "Suite import from JSON; test-case ids can't be edited",
      "Kanban Summarize",
      "Alarm tool",
      "Safer attachment ids and Kanban summary prompt",
      "No success message after a cancelled save",
    ],
  },
  {
    version: "1.4.0",
    items: [
      "Optimize Suite",
      "Review Accuracy",
      "Bulk delete of suites, evidence cases and articles",
      "Test-case numbers no longer skip or repeat after a top-up",
    ],
  },
  {
    version: "1.3.0",
    items: [
      "Knowledge Hub",
      "Kanban types, attachments, pins, filters and reordering",
      "Recycle Bin moved into the suite list",
      "Clear buttons in search boxes",
    ],
  },
  {
    version: "1.2.0",
    items: ["Kanban board", "Recycle Bin for suites and tasks, emptied after 30 days"],
  },
  {
    version: "1.1.0",
    items: ["Story import from four trackers", "More reliable generation", "Add missing coverage", "Rebuilt Excel export"],
  },
  {
    version: "1.0.0",
    items: [
      "First release",
      "Execution runs",
      "Evidence Vault",
      "QA Toolbox",
      "Your own AI keys, with model detection",
      "Export formats",
      "Desktop app and Auto Backup",
    ],
  },
];
