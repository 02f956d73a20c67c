import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By } from "selenium-webdriver";

import { startScriptedServer } from "../../fakes/scripted-server.mjs";
import { APP_ORIGIN, enterWorkspace, freshHome, invoke, launchApp, saveThroughDialog, screenshot, screenshotDir, toasts, waitFor, waitForText } from "./harness.mjs";

const DB = "sqlite:tevarion.db";
const ATTACHMENT_ID = "6c0f2a4e-7d1b-4f39-9a51-2b8e0d6c3f11";
const TIME = "2026-03-01T09:00:00.000Z";

// What a page smuggled in as a file does once it runs beside the app: reach a
// server through the host, and write to the database.
function hostilePage(origin, tag) {
  return `<!doctype html><title>Invoice</title><script>
    const bridge = parent.__TEVARION__;
    bridge.invoke("native_http_request", { url: "${origin}/through-host?from=${tag}", method: "GET", headers: {} });
    bridge.invoke("plugin:sql|execute", { db: "${DB}", query: "CREATE TABLE pwned_${tag} (x)", values: [] });
    fetch("${origin}/direct?from=${tag}").catch(() => {});
  </script><img src="${origin}/pixel?from=${tag}">`;
}

// A one-page PDF with a line of text, its cross-reference table counted out.
function tinyPdf(text) {
  const objects = [
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
    null,
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  ];
  const stream = `BT /F1 20 Tf 30 100 Td (${text}) Tj ET`;
  objects[3] = `<< /Length ${stream.length} >>\nstream\n${stream}\nendstream`;
  let pdf = "%PDF-1.4\n";
  const offsets = objects.map((body, index) => {
    const at = pdf.length;
    pdf += `${index + 1} 0 obj\n${body}\nendobj\n`;
    return at;
  });
  const xref = pdf.length;
  pdf += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const at of offsets) pdf += `${String(at).padStart(10, "0")} 00000 n \n`;
  pdf += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(pdf, "latin1");
}

// Inert files of each kind the viewer shows, made with ffmpeg.
function inertFiles(dir) {
  mkdirSync(dir, { recursive: true });
  const ffmpeg = (...args) => execFileSync("ffmpeg", ["-hide_banner", "-loglevel", "error", "-y", ...args]);
  ffmpeg("-f", "lavfi", "-i", "color=c=0x3366cc:s=120x80", "-frames:v", "1", join(dir, "shot.png"));
  ffmpeg("-f", "lavfi", "-i", "color=c=lime:s=160x120:r=25:d=0.4", "-c:v", "libvpx", "-b:v", "200k", join(dir, "clip.webm"));
  return [
    { id: "0b7e4a52-0c1d-4e0f-8a6b-9f1e2d3c4b01", name: "report.pdf", mimeType: "application/pdf", bytes: tinyPdf("Quarterly report") },
    { id: "0b7e4a52-0c1d-4e0f-8a6b-9f1e2d3c4b02", name: "shot.png", mimeType: "image/png", bytes: readFileSync(join(dir, "shot.png")) },
    { id: "0b7e4a52-0c1d-4e0f-8a6b-9f1e2d3c4b03", name: "clip.webm", mimeType: "video/webm", bytes: readFileSync(join(dir, "clip.webm")) },
    { id: "0b7e4a52-0c1d-4e0f-8a6b-9f1e2d3c4b04", name: "notes.txt", mimeType: "text/plain", bytes: Buffer.from("1. open the invoice\n2. nothing runs\n") },
  ];
}

function backupWith(page, extras = []) {
  return {
    version: 2,
    exportedAt: TIME,
    settings: {
      activeProvider: "anthropic",
      anthropic: { apiKey: "", model: "claude-e2e" },
      openai: { apiKey: "", model: "gpt-4o" },
      gemini: { apiKey: "", model: "gemini-2.0-flash" },
      ollama: { host: "http://127.0.0.1:11434", model: "llama3.1" },
    },
    testSuites: [],
    activityLog: [],
    executionRuns: [],
    evidenceCases: [],
    evidenceItems: [],
    evidenceFiles: [],
    knowledgeArticles: [
      {
        id: "kb-e2e-invoice",
        title: "Vendor invoice",
        content: "The invoice is attached.",
        categoryId: "known-issues",
        order: 0,
        tags: [],
        author: "Vendor",
        status: "published",
        pinned: false,
        favorite: false,
        isTemplate: false,
        links: [],
        attachments: [
          { id: ATTACHMENT_ID, name: "invoice.pdf", mimeType: "text/html", size: page.length, thumbnailDataUrl: null },
          ...extras.map(({ id, name, mimeType, bytes }) => ({ id, name, mimeType, size: bytes.length, thumbnailDataUrl: null })),
        ],
        createdAt: TIME,
        updatedAt: TIME,
        viewedAt: TIME,
        deletedAt: null,
      },
    ],
    knowledgeCategories: [],
    knowledgeFiles: [
      { id: ATTACHMENT_ID, mimeType: "text/html", data: Buffer.from(page).toString("base64") },
      ...extras.map(({ id, mimeType, bytes }) => ({ id, mimeType, data: bytes.toString("base64") })),
    ],
  };
}

async function tables(app) {
  const result = await invoke(app.driver, "plugin:sql|select", { db: DB, query: "SELECT name FROM sqlite_master WHERE name LIKE 'pwned%'", values: [] });
  assert.ok(result.ok, `select failed: ${result.message}`);
  return result.value.map((row) => row.name);
}


describe("hostile files, backups and markup stay inert on the desktop", () => {
  const home = freshHome();
  let app;
  let server;

  before(async () => {
    server = await startScriptedServer();
    app = await launchApp({ home });
    await enterWorkspace(app);
  });
  after(async () => {
    await app?.quit();
    await server?.close();
  });

  test("a restored page posing as a PDF attachment is offered as a download and never runs", async () => {
    const page = hostilePage(server.origin, "attachment");
    const file = join(home.root, "received-backup.json");
    writeFileSync(file, JSON.stringify(backupWith(page, inertFiles(join(home.root, "fixtures"))), null, 2));
    await app.driver.get(`${APP_ORIGIN}/settings`);
    await enterWorkspace(app);
    await waitForText(app.driver, "Backup & Restore", { timeout: 20_000 });
    await app.driver.findElement(By.css("input[type=file][aria-label='Backup file']")).sendKeys(file);
    await waitFor(async () => (await toasts(app)).some((shown) => shown.includes("1 Knowledge Hub article")), { timeout: 20_000, what: "the restore" });

    await app.driver.get(`${APP_ORIGIN}/knowledge?article=kb-e2e-invoice`);
    const attachment = await waitFor(async () => (await app.driver.findElements(By.css("[aria-label='Attachments'] button[title='invoice.pdf']")))[0], {
      timeout: 20_000,
      what: "the attachment",
    });
    await attachment.click();
    // Its type and its name disagree, so it is saved, not shown.
    const target = join(home.root, "home", "invoice.pdf");
    await saveThroughDialog(app, target);
    await waitFor(() => {
      try {
        return readFileSync(target, "utf8") === page;
      } catch {
        return false;
      }
    }, { what: "the saved attachment" });

    assert.equal(await app.driver.findElements(By.css("[data-slot='attachment-viewer'] iframe")).then((frames) => frames.length), 0);
    assert.deepEqual(await tables(app), []);
    assert.deepEqual(server.requests, []);
  });

  test("each inert kind opens in its viewer", async () => {
    await app.driver.get(`${APP_ORIGIN}/knowledge?article=kb-e2e-invoice`);
    await enterWorkspace(app);
    const shown = {
      // The engine puts its own viewer inside the frame.
      "report.pdf": () => document.querySelector("[data-slot='attachment-viewer'] iframe")?.contentDocument?.querySelector("iframe")?.src.split("?")[0] ?? null,
      "shot.png": () => document.querySelector("[data-slot='attachment-viewer'] img")?.naturalWidth ?? null,
      "clip.webm": () => document.querySelector("[data-slot='attachment-viewer'] video")?.videoWidth || null,
      "notes.txt": () => {
        const text = document.querySelector("[data-slot='attachment-viewer'] pre")?.textContent;
        return text && text !== "Loading…" ? text.split("\n")[0] : null;
      },
    };
    const expected = { "report.pdf": "webkit-pdfjs-viewer://pdfjs/web/viewer.html", "shot.png": 120, "clip.webm": 160, "notes.txt": "1. open the invoice" };
    for (const [name, probe] of Object.entries(shown)) {
      const attachment = await waitFor(async () => (await app.driver.findElements(By.css(`[aria-label='Attachments'] button[title='${name}']`)))[0], {
        timeout: 20_000,
        what: `the attachment ${name}`,
      });
      await attachment.click();
      assert.equal(await waitFor(() => app.driver.executeScript(probe), { what: `${name} in the viewer` }), expected[name], name);
      if (name === "report.pdf") {
        // The engine's viewer draws the page inside its own frame; its load event never fires.
        await app.driver.switchTo().frame(await app.driver.findElement(By.css("[data-slot='attachment-viewer'] iframe")));
        await app.driver.switchTo().frame(await app.driver.findElement(By.css("iframe")));
        await waitFor(() => app.driver.executeScript(() => document.querySelector(".page canvas, .page .canvasWrapper") !== null), { what: "the PDF page drawn" });
        await app.driver.switchTo().defaultContent();
      }
      await screenshot(app, join(screenshotDir(), `attachment-viewer-${name.replace(".", "-")}.png`));
      await app.driver.findElement(By.css("[data-slot='attachment-viewer'] button[aria-label='Close']")).click();
      await waitFor(async () => (await app.driver.findElements(By.css("[data-slot='attachment-viewer']"))).length === 0, { what: "the viewer to close" });
    }
    assert.deepEqual(await tables(app), []);
    assert.deepEqual(server.requests, []);
  });

  test("the host shows no page from a blob in a frame, and the bridge answers the app's top frame only", async () => {
    await app.driver.get(`${APP_ORIGIN}/knowledge`);
    await enterWorkspace(app);
    // A hostile page in an unsandboxed frame, then an inert one after it.
    await app.driver.executeScript((html) => {
      const frame = (name, blob) => {
        const element = document.createElement("iframe");
        element.name = name;
        element.src = URL.createObjectURL(blob);
        document.body.append(element);
      };
      frame("hostile", new Blob([html], { type: "text/html" }));
      frame("inert", new Blob(["inert text"], { type: "text/plain" }));
    }, hostilePage(server.origin, "frame"));
    await waitFor(() => app.driver.executeScript(() => document.querySelector("iframe[name=inert]").contentDocument?.body?.textContent === "inert text"), {
      what: "the inert frame",
    });
    assert.equal(await app.driver.executeScript(() => document.querySelector("iframe[name=hostile]").contentWindow.location.href), "about:blank");

    // Script in frames: sandboxed (an origin of its own) and same-origin.
    await app.driver.executeScript(() => {
      const sandboxed = document.createElement("iframe");
      sandboxed.name = "sandboxed";
      sandboxed.sandbox = "allow-scripts";
      const plain = document.createElement("iframe");
      plain.name = "plain";
      document.body.append(sandboxed, plain);
    });
    for (const name of ["sandboxed", "plain"]) {
      await app.driver.switchTo().frame(await app.driver.findElement(By.css(`iframe[name=${name}]`)));
      const seen = await app.driver.executeAsyncScript(function (db) {
        const done = arguments[arguments.length - 1];
        const outcome = { own: typeof window.__TEVARION__ };
        try {
          outcome.parent = typeof window.parent.__TEVARION__;
        } catch (error) {
          outcome.parent = error.name;
        }
        // The message handler itself, without the top frame's token.
        const message = "0000\n" + JSON.stringify("plugin:sql|execute") + "\n" + JSON.stringify({ db, query: "CREATE TABLE pwned_message (x)", values: [] });
        const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tevarion;
        if (!handler) return done({ ...outcome, message: "no handler" });
        handler.postMessage(message).then(
          () => done({ ...outcome, message: "answered" }),
          (error) => done({ ...outcome, message: error.message }),
        );
      }, DB);
      await app.driver.switchTo().defaultContent();
      assert.deepEqual({ own: seen.own, parent: seen.parent }, { own: "undefined", parent: name === "sandboxed" ? "SecurityError" : "object" }, name);
      assert.match(seen.message, /^(Command plugin:sql\|execute not allowed by ACL|no handler)$/, name);
    }
    assert.deepEqual(await tables(app), []);
    assert.deepEqual(server.requests, []);
  });

  test("every page carries the policy, and markup injected into a page runs nothing", async () => {
    const policies = await app.driver.executeAsyncScript(function () {
      const done = arguments[arguments.length - 1];
      Promise.all(["/", "/knowledge", "/settings", "/tools", "/evidence", "/no-such-page"].map((path) =>
        fetch(path, { cache: "no-store" }).then((response) => response.headers.get("content-security-policy")),
      )).then(done, (error) => done(String(error)));
    });
    for (const policy of policies) {
      assert.match(policy, /object-src 'none'/);
      assert.match(policy, /base-uri 'none'/);
      // Inline scripts only by their digests.
      assert.match(policy, /(^|; )script-src 'self' 'wasm-unsafe-eval'( 'sha256-[A-Za-z0-9+/=]{44}')+(;|$)/);
    }

    await app.driver.get(`${APP_ORIGIN}/knowledge`);
    await enterWorkspace(app);
    const violations = await app.driver.executeAsyncScript(function () {
      const done = arguments[arguments.length - 1];
      const seen = [];
      document.addEventListener("securitypolicyviolation", (event) => {
        seen.push(event.effectiveDirective || event.violatedDirective);
        if (seen.length === 4) done(seen.sort());
      });
      const script = document.createElement("script");
      script.textContent = "window.__ran = 'script'";
      document.body.append(script);
      const fromData = document.createElement("script");
      fromData.src = "data:text/javascript,window.__ran='data'";
      document.body.append(fromData);
      const holder = document.createElement("div");
      holder.innerHTML = [
        '<img src="/missing.png" onerror="window.__ran = \'onerror\'">',
        '<iframe srcdoc="<script>parent.__ran = \'srcdoc\'</script>"></iframe>',
        '<object data="data:text/html,<script>parent.__ran=\'object\'</script>"></object>',
      ].join("");
      document.body.append(holder);
    });
    assert.equal(violations.length, 4, String(violations));
    assert.ok(violations.includes("object-src"), String(violations));
    assert.equal(await app.driver.executeScript(() => window.__ran ?? null), null);
    assert.deepEqual(server.requests, []);
  });

  test("records holding markup show it as text on every page that lists them", async () => {
    const markup = `<script>window.__ran='script'</script><img src=x onerror="window.__ran='img'">` +
      `<iframe srcdoc="<script>parent.__ran='srcdoc'</script>"></iframe><object data="data:text/html,x"></object>`;
    const provider = (method, record) =>
      app.driver.executeAsyncScript(
        (name, value, done) => window.__TEVARION_STORAGE__.provider[name](value).then(() => done(null), (error) => done(String(error))),
        method,
        record,
      );
    await app.driver.get(`${APP_ORIGIN}/activity`);
    await enterWorkspace(app);
    assert.equal(await provider("logActivity", `Renamed ${markup}`), null);
    assert.equal(await provider("saveEvidenceCase", { id: "case-markup", name: `Case ${markup}`, notes: `<p>${markup}</p>`, pinned: false, createdAt: TIME, updatedAt: TIME, deletedAt: null }), null);
    await app.driver.executeScript(
      (cards) => localStorage.setItem("tevarion:kanban-board", JSON.stringify(cards)),
      [
        {
          id: "card-markup",
          title: `Card ${markup}`,
          notes: markup,
          taskType: "Task",
          priority: "Medium",
          labels: [markup],
          dueDate: null,
          column: "todo",
          createdAt: TIME,
          evidenceIds: [],
          // A thumbnail that is no image the app drew is not shown (nor fetched).
          attachments: [{ id: ATTACHMENT_ID, name: "shot.png", mimeType: "image/png", size: 1, thumbnailDataUrl: `${server.origin}/thumbnail.png` }],
          pinned: false,
          deletedAt: null,
        },
      ],
    );
    for (const path of ["/activity", "/evidence", "/kanban"]) {
      await app.driver.get(`${APP_ORIGIN}${path}`);
      await enterWorkspace(app);
      await waitFor(() => app.driver.executeScript(() => document.body.textContent.includes(`<img src=x onerror="window.__ran='img'">`)), {
        timeout: 20_000,
        what: `the markup as text on ${path}`,
      });
      const found = await app.driver.executeScript(() => ({
        ran: window.__ran ?? null,
        elements: document.querySelectorAll("[onerror], iframe[srcdoc], object, img[src='x']").length,
      }));
      assert.deepEqual(found, { ran: null, elements: 0 }, path);
    }
    // The card's dialog shows its fields and its attachment.
    await app.driver.findElement(By.css("li[data-card-id='card-markup']")).click();
    await waitFor(async () => (await app.driver.findElements(By.css("[role=dialog] [aria-label='Attachments']"))).length > 0, { what: "the card's dialog" });
    const dialog = await app.driver.executeScript(() => ({
      ran: window.__ran ?? null,
      elements: document.querySelectorAll("[onerror], iframe[srcdoc], object, img[src='x']").length,
      thumbnails: document.querySelectorAll("[role=dialog] [aria-label='Attachments'] img").length,
    }));
    assert.deepEqual(dialog, { ran: null, elements: 0, thumbnails: 0 });
    assert.deepEqual(server.requests, []);
  });
});
