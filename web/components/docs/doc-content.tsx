"use client";

import Link from "next/link";
import type { ComponentType } from "react";
import { APP_NAME } from "@/lib/app-info";
import { TEST_CATEGORIES } from "@/lib/generation/types";
import { isDesktopHost } from "@/lib/host/bridge";
import { useMounted } from "@/lib/use-mounted";
import type { DocSectionId } from "./doc-index";
import { Badges, Bullets, Code, ExternalLink, H, Item, P } from "./doc-prose";

export const OLLAMA_DOWNLOAD_URL = "https://ollama.com/download";

const TEST_CASE_FIELDS = [
  "ID",
  "Title",
  "Objective",
  "Feature",
  "Module",
  "Requirement ID",
  "Category",
  "Severity",
  "Priority",
  "Preconditions",
  "Test Data",
  "Steps",
  "Expected Results",
  "Notes",
];

const TECHNOLOGIES = ["Next.js", "TypeScript", "Tailwind CSS", "Base UI", "Zod", "Anthropic SDK", "GTK + WebKitGTK", "SQLite"];

function ChooseProvider() {
  const desktop = useMounted() && isDesktopHost();
  return (
    <>
      <P>
        Open <strong>Settings → AI Models</strong> and pick the provider that writes your test cases. You can switch at any time; suites you
        already generated keep the provider and model they were made with.
      </P>
      <Bullets>
        <Item lead="Anthropic, OpenAI and Google Gemini:">
          bring your own API key. Paste it, press <strong>Detect models</strong> to list the models your key can really use, and choose one.
        </Item>
        <Item lead="Ollama:">
          runs models on your own machine, with no key and no account.{" "}
          {desktop ? (
            <>The desktop app talks to Ollama directly, so there is nothing to set up beyond running Ollama itself.</>
          ) : (
            <>
              In the browser, the page calls Ollama directly on this machine&apos;s port <Code>11434</Code>, so Ollama has to allow this site:
              add its address to <Code>OLLAMA_ORIGINS</Code> and restart Ollama.
            </>
          )}
        </Item>
      </Bullets>
      <P>
        The connection indicator in the top bar shows whether the active provider answers. Click it to check again or to switch to
        another provider.
      </P>
    </>
  );
}

function GenerateTestCases() {
  return (
    <>
      <P>
        On <strong>Generate Test Cases</strong>, describe the feature you want covered. Four fields are required; the rest sharpen the
        result when you have them.
      </P>
      <Bullets>
        <Item lead="Required:">Feature Name, Module, User Story and Acceptance Criteria.</Item>
        <Item lead="Optional:">
          Requirement ID, Business Rules, Additional Context, API Documentation and UI Notes, under Optional Information.
        </Item>
        <Item lead="Testing Options:">
          pick at least one testing category, and the format: numbered steps or BDD (Gherkin).
        </Item>
      </Bullets>
      <P>
        Press <strong>Generate</strong>. When the suite is ready you are taken to its Results page. You don&apos;t have to wait on the page:
        the generation keeps running while you work elsewhere, a small status card in the corner shows its progress, and cancelling it
        asks you to confirm first.
      </P>
    </>
  );
}

function ReviewResults() {
  return (
    <>
      <P>The Results page shows a generated suite as a test plan, on four tabs:</P>
      <Bullets>
        <Item lead="Overview:">
          summary tiles that jump to the matching section when clicked, and cards for what you provided, the requirement summary, the
          extracted business rules, the gaps in the requirement and the risk assessment.
        </Item>
        <Item lead="Scenarios:">the high-level test scenarios, grouped by category and searchable.</Item>
        <Item lead="Test Cases:">every test case, with filters, sorting and row actions.</Item>
        <Item lead="Coverage:">the traceability matrix: each acceptance criterion and the test cases that cover it.</Item>
      </Bullets>
      <P>
        Each test case holds an id, title, objective, category, severity, priority, preconditions, test data, steps and expected
        results.
      </P>
    </>
  );
}

function ManualEditing() {
  return (
    <>
      <P>Generated test cases are a starting point. On the Test Cases tab, each row&apos;s menu lets you:</P>
      <Bullets>
        <Item lead="Edit">any field of the test case.</Item>
        <Item lead="Insert row below">to add a new test case right after it.</Item>
        <Item lead="Duplicate">it as a copy with the next free id.</Item>
        <Item lead="Delete">it, after you confirm.</Item>
      </Bullets>
      <P>
        You can also add a new test case at the end of the list. Only the test cases can be edited; the analysis sections (summary,
        rules, gaps, risks, scenarios) stay as they were generated.
      </P>
    </>
  );
}

function ExportTestCases() {
  return (
    <>
      <P>The Results page&apos;s export menu saves the whole suite in seven formats:</P>
      <Bullets>
        <Item lead="Excel (.xlsx):">for manual execution, with a Result column, colour-coded severity and priority, and a summary sheet.</Item>
        <Item lead="Azure DevOps CSV, Jira / Xray CSV, TestRail CSV:">ready for each tool&apos;s importer.</Item>
        <Item lead="Markdown:">for wikis and pull requests.</Item>
        <Item lead="Generic CSV and JSON:">every field, for your own mappings or scripts.</Item>
      </Bullets>
      <P>
        A separate button exports the test plan as a PDF. On the Test Suites page you can also select test cases and export just those
        in one go.
      </P>
    </>
  );
}

function ManageTestSuites() {
  return (
    <>
      <P>
        The dashboard gives you the overview: count tiles, flaky tests, runs in progress, the Kanban board, your latest suites and
        recent activity.
      </P>
      <P>The Test Suites page is your library:</P>
      <Bullets>
        <Item lead="Suite list:">search, sort, select several suites, and import a suite from a JSON export.</Item>
        <Item lead="AI Insights:">
          figures about the open suite, with <strong>Optimize Suite</strong> to find redundant or missing cases and{" "}
          <strong>Review Accuracy</strong> to check the cases against the requirement.
        </Item>
        <Item lead="Test cases:">
          select several for bulk actions, drag to reorder, open one in the side drawer, or use its row menu.
        </Item>
        <Item lead="Recycle Bin:">deleted suites wait there for 30 days before they are removed for good.</Item>
      </Bullets>
      <P>
        A test case&apos;s id can&apos;t be edited once it is made. Dragging to reorder is the one thing that renumbers the ids, in their
        new order.
      </P>
    </>
  );
}

function QaToolbox() {
  return (
    <>
      <P>
        The Toolbox holds everyday QA utilities. They run on your machine and need no AI provider. Two of them go over the network: the JWT
        Decoder when you ask it to look up a signing key, and the Media Compressor, which downloads its video engine the first time you
        compress a video (images need no download).
      </P>
      <Bullets>
        <Item lead="JSON Formatter and JSON Diff:">validate, pretty-print or minify JSON, and compare two documents path by path.</Item>
        <Item lead="Regex Tester:">see matches highlighted and capture groups listed.</Item>
        <Item lead="JWT Decoder:">read a token&apos;s header, claims and expiry, and check its signature.</Item>
        <Item lead="Timestamp Converter:">convert between epoch seconds or milliseconds and dates.</Item>
        <Item lead="Test Data and Lorem Ipsum Generators:">realistic or invalid names, emails, dates and more, and placeholder text.</Item>
        <Item lead="Image Test Data and Media Compressor:">images of exact dimensions and sizes, and smaller images and videos.</Item>
        <Item lead="File Generator:">files of a chosen type and size for upload tests.</Item>
        <Item lead="Boundary Values:">the values to try at and around a range or length limit.</Item>
        <Item lead="UUID Generator and Bug Report Template:">v4 UUIDs in bulk, and consistent Markdown bug reports.</Item>
        <Item lead="Alarm:">an alert at a time of day that covers whatever page you are on, while {APP_NAME} is running.</Item>
      </Bullets>
      <P>
        Pin the tools you use most to keep them at the top. Tools that produce output have a Copy button, Download where a file makes
        sense, and Clear.
      </P>
    </>
  );
}

function ExecutionsEvidence() {
  return (
    <>
      <P>
        On <strong>Executions</strong>, start a run of a suite and record a result for each test case: pass, fail, blocked, not
        applicable, or leave it not run. Runs keep their history; you can reopen a completed run, look at its details and save its
        summary as a PDF.
      </P>
      <Bullets>
        <Item lead="Trends:">a suite&apos;s pass rate run after run, and the tests that keep flipping between pass and fail.</Item>
        <Item lead="Defects and Risk:">every defect recorded in runs, and test cases ranked by severity, priority and failures, with a heatmap.</Item>
        <Item lead="File Bug Report:">
          from a failed test case, let the AI draft a bug, edit it and file it in a connected tracker with its evidence.
        </Item>
      </Bullets>
      <P>
        The <strong>Evidence Vault</strong> keeps screenshots, recordings and documents in named cases, with notes, previews and ZIP
        downloads.
      </P>
    </>
  );
}

function KanbanBoard() {
  return (
    <>
      <P>
        The Kanban board tracks your own QA tasks in three columns: To Do, In Progress and Done. A task has a title, notes, a type,
        a priority, labels, a due date, attachments and links to evidence.
      </P>
      <Bullets>
        <Item lead="Organise:">drag tasks between columns, pin the important ones, and filter with the stat tiles or the search.</Item>
        <Item lead="Summarize:">let the AI write a short stand-up summary of the board.</Item>
        <Item lead="Recycle Bin:">deleted tasks stay there for 30 days.</Item>
      </Bullets>
      <P>
        The board lives in this app&apos;s local storage, not in the database, so backups and Delete Everything leave it out.
      </P>
    </>
  );
}

function KnowledgeHub() {
  return (
    <>
      <P>
        <Link href="/knowledge" className="font-medium text-primary underline-offset-4 hover:underline">
          Open Knowledge Hub
        </Link>
      </P>
      <P>
        The Knowledge Hub is your team&apos;s QA wiki: business rules, API notes, SQL snippets, environment setup, known issues and more,
        as Markdown articles in categories.
      </P>
      <Bullets>
        <Item lead="Navigate:">a tree of categories and articles, with pins, search, and drag and drop to reorder.</Item>
        <Item lead="Write:">a Markdown editor with a live preview, images and attachments, saved as you type.</Item>
        <Item lead="Start fast:">templates for common documents, and a status for each article.</Item>
      </Bullets>
      <P>Articles are stored in the database and included in backups.</P>
    </>
  );
}

function FindFast() {
  return (
    <>
      <P>
        Press <Code>Ctrl</Code> + <Code>K</Code> (<Code>⌘</Code> + <Code>K</Code> on a Mac) to jump to the search box of the page you are
        on. On this Docs page it searches the guide&apos;s titles, categories and keywords; in the Knowledge Hub it searches every
        article. The Toolbox, Test Suites, Kanban board and Evidence Vault have search boxes of their own.
      </P>
    </>
  );
}

function HowItGenerates() {
  return (
    <>
      <H>How the AI analyzes your requirement</H>
      <P>
        Your input goes to the active provider in one request, together with a fixed set of instructions. The answer must be structured
        JSON; it is checked against a schema before anything is shown, so a malformed answer never reaches your suite.
      </P>
      <H>Approach</H>
      <Bullets>
        <Item>Read the requirement like a tester: find the rules, the actors and what can realistically go wrong.</Item>
        <Item>Use test design techniques where they fit, such as boundary values, equivalence classes, decision tables and state transitions.</Item>
        <Item>Cover every category you asked for, and only those.</Item>
        <Item>Give each required field its own blank-field case when Validation is requested.</Item>
        <Item>Prefer fewer meaningful cases over padding, but treat different fields as different cases.</Item>
        <Item>Give every case a short, distinct title and realistic test data, so another tester can run it without asking.</Item>
        <Item>Write expected results that can be checked, and judge severity and priority separately.</Item>
      </Bullets>
      <H>Testing categories available</H>
      <Badges items={TEST_CATEGORIES} />
      <H>What each test case includes</H>
      <Badges items={TEST_CASE_FIELDS} />
    </>
  );
}

function WritingBetterRequirements() {
  return (
    <>
      <P>
        The AI can only test what you tell it. Precise input gives focused, accurate test cases; vague input gives generic ones.
      </P>
      <Bullets>
        <Item lead="One criterion per line:">write each acceptance criterion on its own line, so each can be traced to test cases.</Item>
        <Item lead="Spell out the rules:">state limits, formats and permissions in Business Rules instead of leaving them implied.</Item>
        <Item lead="Name the edge cases:">put the tricky cases you already know about in Additional Context.</Item>
        <Item lead="Use real names:">give real field names and API contracts in API Documentation and UI Notes.</Item>
      </Bullets>
    </>
  );
}

function TechnicalDetails() {
  return (
    <>
      <P>
        The model layer does not depend on any one vendor: every provider sits behind a single <Code>AIProvider</Code> interface, so the
        pages ask for test cases the same way whichever provider is active.
      </P>
      <Badges items={TECHNOLOGIES} outline />
    </>
  );
}

function DataPrivacy() {
  return (
    <>
      <P>You don&apos;t need an account. Your work stays where you run {APP_NAME}:</P>
      <Bullets>
        <Item lead="Desktop:">everything is kept in a local SQLite file on your computer.</Item>
        <Item lead="Browser:">your data is kept in the server&apos;s database.</Item>
      </Bullets>
      <P>The two never sync with each other.</P>
      <P>
        Your API keys are sent only to the provider you have chosen, with each request to it, and nowhere else.
      </P>
    </>
  );
}

function Backups() {
  return (
    <>
      <P>
        In <strong>Settings → General</strong> you can download a backup of your workspace as one JSON file: suites, runs, evidence
        with its files, Knowledge Hub articles with their files, the activity log, and your provider choice, model names and Ollama settings. API keys
        are never included, and the Kanban board, alarms and tracker settings are left out.
      </P>
      <Bullets>
        <Item lead="Restore:">adds whatever from the backup is missing; nothing you have is overwritten except the provider choice, model names and Ollama settings.</Item>
        <Item lead="Auto Backup:">
          writes a backup into a folder you choose at a set interval while the app runs. On the desktop the folder is remembered; in the
          browser you choose it again after every reload.
        </Item>
        <Item lead="Delete Everything:">
          after you type DELETE, removes every suite, run, evidence item, article and the activity log. Your settings and keys, the Kanban
          board and your alarms stay.
        </Item>
      </Bullets>
    </>
  );
}

function OllamaSetup() {
  return (
    <>
      <P>For local models, three things must be true:</P>
      <Bullets>
        <Item lead="Ollama is running.">
          Install it from the <ExternalLink href={OLLAMA_DOWNLOAD_URL}>Ollama download page</ExternalLink> and start it.
        </Item>
        <Item lead="A model is pulled.">
          For example <Code>ollama pull qwen2.5-coder:7b</Code>, then press <strong>Detect models</strong> in Settings.
        </Item>
        <Item lead="The address is right.">
          By default {APP_NAME} looks for Ollama at <Code>http://127.0.0.1:11434</Code>.
        </Item>
      </Bullets>
      <P>
        A generation that fails with status 502 means Ollama could not be reached or did not answer in time. The two usual causes:
      </P>
      <Bullets>
        <Item lead="Cold start:">
          the model was unloaded and takes a while to load again. Keep it loaded longer by setting <Code>OLLAMA_KEEP_ALIVE</Code> to, for
          example, <Code>30m</Code> or <Code>-1</Code>, then restart Ollama.
        </Item>
        <Item lead="Memory pressure:">the model doesn&apos;t fit in the free memory; close other programs or pick a smaller model.</Item>
      </Bullets>
      <P>
        Run <Code>ollama ps</Code> to see whether a model is loaded and whether it runs on the GPU or the CPU.
      </P>
    </>
  );
}

export const DOC_CONTENT: Record<DocSectionId, ComponentType> = {
  "choose-provider": ChooseProvider,
  "generate-test-cases": GenerateTestCases,
  "review-results": ReviewResults,
  "manual-editing": ManualEditing,
  "export-test-cases": ExportTestCases,
  "manage-test-suites": ManageTestSuites,
  "qa-toolbox": QaToolbox,
  "executions-evidence": ExecutionsEvidence,
  "kanban-board": KanbanBoard,
  "knowledge-hub": KnowledgeHub,
  "global-search": FindFast,
  "how-it-generates": HowItGenerates,
  "writing-better-requirements": WritingBetterRequirements,
  "technical-details": TechnicalDetails,
  "data-privacy": DataPrivacy,
  backups: Backups,
  "ollama-setup": OllamaSetup,
};
