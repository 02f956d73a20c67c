// Typing into the searches of the biggest lists a user keeps: Knowledge
// with 500 articles of about 2.4 KB in 5 categories, all unfolded, Kanban
// with 300 cards and Evidence with 400 cases. 20 characters are typed one a
// keystroke; each figure is the time from a keystroke to the frame that
// paints its result, beside the longest frame gap over the whole typing. Runs
// of each are repeated and the median run reported. bench/run.sh runs this inside a throwaway desktop.

import { APP_ORIGIN, enterWorkspace, launchApp, waitFor } from "../tests/e2e/desktop/harness.mjs";
import { reportStall, typeInPage } from "./frame-watch.mjs";

const ARTICLES = 500;
const CATEGORIES = 5;
const CARDS = 300;
const CASES = 400;
const RUNS = Number(process.env.SEARCH_RUNS ?? 5);
// Which lists to time: "knowledge", "kanban", "evidence" (all by default).
const LISTS = (process.env.SEARCH_LISTS ?? "knowledge,kanban,evidence").split(",");
// 20 characters; the first few match nearly everything, the last few a handful.
const QUERY = "gateway retry window";

// About 2.4 KB of ordinary prose, varied per article so matches thin out.
const WORDS = ["checkout", "payment", "gateway", "retry", "session", "token", "cart", "invoice", "timeout", "refund", "window", "login"];
function prose(n, size) {
  let text = `# Notes ${n}\n\n`;
  let k = n;
  while (text.length < size) {
    k = (k * 1103515245 + 12345) % 2147483648;
    text += `${WORDS[k % WORDS.length]} ${WORDS[(k >> 8) % WORDS.length]} step ${k % 97}. `;
  }
  // A tenth of the articles name the full phrase.
  if (n % 10 === 0) text += ` ${QUERY}`;
  return text.slice(0, size + QUERY.length + 1);
}

// The list shows the query its rows were filtered by once it carries one;
// without it the list is drawn in the keystroke itself.
const showing = (selector) => ({ selector, attribute: "data-search" });

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function typeRuns(driver, field, ready, clear) {
  const runs = [];
  for (let run = 0; run < RUNS; run++) {
    await driver.executeScript(clear);
    await driver.sleep(300);
    const result = await typeInPage(driver, field, QUERY, ready, { append: false });
    if (result.error) return result;
    runs.push(result);
  }
  const byKey = [...runs].sort((a, b) => a.worstKeyMs - b.worstKeyMs);
  const picked = byKey[Math.floor(byKey.length / 2)];
  return { ...picked, medianKeyMs: median(runs.map((run) => run.medianKeyMs)), worst: median(runs.map((run) => run.worst)) };
}

const clearField = (selector) => `
  const field = document.querySelector(${JSON.stringify(selector)});
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, "");
  field.dispatchEvent(new Event("input", { bubbles: true }));`;

const app = await launchApp();
const { driver } = app;
try {
  await enterWorkspace(app);
  await driver.manage().setTimeouts({ script: 600_000 });

  const seeded = await driver.executeAsyncScript(
    function (ARTICLES, CATEGORIES, CARDS, CASES, articleTexts) {
      const done = arguments[arguments.length - 1];
      const provider = window.__TEVARION_STORAGE__.provider;
      const at = (n) => new Date(Date.UTC(2026, 0, 1) + n * 60_000).toISOString();
      const categories = Array.from({ length: CATEGORIES }, (_, c) => ({
        id: `bench-cat-${c}`,
        name: `Area ${c}`,
        icon: "BookOpen",
        color: "blue",
        builtin: false,
        createdAt: at(0),
        deletedAt: null,
        order: c,
      }));
      const article = (n) => ({
        id: `bench-kb-${n}`,
        title: `Payment gateway notes ${n}`,
        content: articleTexts[n],
        categoryId: categories[n % CATEGORIES].id,
        order: Math.floor(n / CATEGORIES),
        tags: [`release-${n % 7}`],
        author: "Bench",
        status: "published",
        pinned: false,
        favorite: false,
        isTemplate: false,
        links: [],
        attachments: [],
        createdAt: at(n),
        updatedAt: at(n),
        viewedAt: at(n),
        deletedAt: null,
      });
      localStorage.setItem("tevarion-kb-nav-expanded", JSON.stringify(categories.map((category) => category.id)));
      const day = (offset) => new Date(Date.now() + offset * 86_400_000).toISOString().slice(0, 10);
      const card = (k) => ({
        id: `bench-card-${k}`,
        title: `Gateway task ${k}`,
        notes: articleTexts[k].slice(0, 300),
        taskType: ["Task", "Bug", "Story", "Improvement"][k % 4],
        priority: ["Low", "Medium", "High"][k % 3],
        labels: [`sprint-${k % 5}`, k % 10 === 0 ? "gateway retry window" : "backlog"],
        dueDate: k % 4 === 0 ? day((k % 9) - 4) : null,
        column: ["todo", "in-progress", "done"][k % 3],
        createdAt: at(k),
        evidenceIds: [],
        attachments: [],
        pinned: k % 25 === 0,
        deletedAt: null,
      });
      localStorage.setItem("tevarion:kanban-board", JSON.stringify(Array.from({ length: CARDS }, (_, k) => card(k))));
      (async () => {
        for (const category of categories) await provider.saveKnowledgeCategory(category);
        for (let n = 0; n < ARTICLES; n++) await provider.saveKnowledgeArticle(article(n));
        for (let n = 0; n < CASES; n++) {
          await provider.saveEvidenceCase({
            id: `bench-case-${n}`,
            // A tenth of the cases name the full phrase.
            name: n % 10 === 0 ? `Checkout gateway retry window ${n}` : `Checkout ${articleTexts[n].slice(12, 40)}`,
            notes: "",
            pinned: n % 40 === 0,
            createdAt: at(n),
            updatedAt: at(n),
            deletedAt: null,
          });
        }
        return true;
      })().then(done, (error) => done(String(error)));
    },
    ARTICLES,
    CATEGORIES,
    CARDS,
    CASES,
    Array.from({ length: ARTICLES }, (_, n) => prose(n, 2400)),
  );
  if (seeded !== true) throw new Error(`seeding failed: ${seeded}`);

  const go = async (path, shown, what) => {
    await driver.get(`${APP_ORIGIN}${path}`);
    await enterWorkspace(app);
    await waitFor(() => driver.executeScript(`return ${shown}`), { timeout: 60_000, what });
  };

  const knowledgeField = 'input[aria-label="Search knowledge"]';
  if (LISTS.includes("knowledge")) {
    await go("/knowledge", `document.querySelectorAll("[data-article-id]").length > 0 && document.querySelector('${knowledgeField}') !== null`, "the articles");
    reportStall(
      `Knowledge search, ${ARTICLES} articles of 2.4 KB in ${CATEGORIES} unfolded categories, ${QUERY.length} characters typed`,
      await typeRuns(driver, knowledgeField, showing("[data-slot=knowledge-nav-list]"), clearField(knowledgeField)),
    );
  }

  const kanbanField = 'input[aria-label="Search tasks"]';
  if (LISTS.includes("kanban")) {
    await go("/kanban", `document.querySelectorAll("[data-card-id]").length > 0`, "the cards");
    reportStall(
      `Kanban search, ${CARDS} cards, ${QUERY.length} characters typed`,
      await typeRuns(driver, kanbanField, showing("div:has(> section[data-column])"), clearField(kanbanField)),
    );
  }

  const evidenceField = 'input[aria-label="Search cases"]';
  if (LISTS.includes("evidence")) {
    await go("/evidence", `document.querySelectorAll("[data-case-id]").length > 0`, "the cases");
    reportStall(
      `Evidence search, ${CASES} cases, ${QUERY.length} characters typed`,
      await typeRuns(driver, evidenceField, showing("[data-slot=evidence-case-list]"), clearField(evidenceField)),
    );
  }
} finally {
  await app.quit();
}
