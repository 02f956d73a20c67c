// Loopback fake of the web-mode server's model routes (/api/generate,
// /api/review-accuracy, /api/draft-bug-report, /api/summarize-kanban). Replies
// come from one queue in arrival order; with `auto` on, an empty queue is
// answered from the request's input record.
//
//   const api = await startFakeModelApi({ auto: true });
//   api.answer("/api/generate", analysis); api.fail(401, "Invalid API key");

import { pathToFileURL } from "node:url";
import { startScriptedServer } from "./scripted-server.mjs";
import { MODEL_VENDORS, createReplyQueue, fakeAnalysis, mountModelChat } from "./model-chat.mjs";

export const MODEL_API_PATHS = ["/api/generate", "/api/review-accuracy", "/api/draft-bug-report", "/api/summarize-kanban"];

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function autoReply(path, input = {}) {
  if (path === "/api/generate") {
    const criteria = String(input.acceptanceCriteria ?? "")
      .split("\n")
      .map((line) => line.trim().replace(/^[-*]+\s*/, ""))
      .filter(Boolean);
    return fakeAnalysis({
      featureName: input.featureName || "Feature",
      module: input.module || "Module",
      categories: input.testingCategories?.length ? input.testingCategories : ["Functional"],
      criteria,
      existingTitles: input.existingTestCaseTitles ?? [],
    });
  }
  if (path === "/api/review-accuracy") return { issues: [] };
  if (path === "/api/draft-bug-report") {
    return {
      draft: {
        title: `${input.testCaseTitle || "Test"} fails`,
        description: "The behaviour does not match the expected result.",
        stepsToReproduce: input.steps?.length ? input.steps : ["Run the test case."],
        expectedResult: input.expectedResults || "The expected result.",
        actualResult: input.actualResult || "Something else happened.",
        severity: "Major",
      },
    };
  }
  return { summary: { summary: `${input.cards?.length ?? 0} cards are on the board.`, highlights: [] } };
}

// The member of the reply each route puts its answer in.
const WRAP = {
  "/api/generate": (value) => value,
  "/api/review-accuracy": (value) => ({ issues: value }),
  "/api/draft-bug-report": (value) => ({ draft: value }),
  "/api/summarize-kanban": (value) => ({ summary: value }),
};

export function mountModelApi(server, { auto = false } = {}) {
  const controller = createReplyQueue(server, MODEL_API_PATHS);
  controller.auto = auto;
  // The route's answer, wrapped in the member the route replies with.
  controller.answer = (path, value, { delayMs = 0 } = {}) => {
    controller.queue.push({ raw: { status: 200, json: WRAP[path](value), delayMs } });
    return controller;
  };
  controller.fail = (status, error, { delayMs = 0 } = {}) => {
    const json = error === undefined ? {} : { error };
    controller.queue.push({ raw: { status, json, delayMs } });
    return controller;
  };

  const handle = async (request) => {
    const next = controller.queue.shift();
    if (!next && controller.auto) {
      let body = {};
      try {
        body = JSON.parse(request.body || "{}");
      } catch {
        return { status: 400, json: { error: "Request body is not JSON." } };
      }
      return { status: 200, json: autoReply(request.path, body.input) };
    }
    if (!next) return { status: 500, json: { error: `No reply queued for ${request.path}` } };
    if (next.raw.delayMs) await sleep(next.raw.delayMs);
    return next.raw;
  };
  for (const path of MODEL_API_PATHS) server.reply("POST", path, handle);
  return controller;
}

export async function startFakeModelApi(options) {
  const server = await startScriptedServer();
  const controller = mountModelApi(server, options);
  return Object.assign(controller, { origin: server.origin, requests: server.requests, close: () => server.close(), server });
}

// `node tests/fakes/model-api.mjs` serves these routes and all four vendors'
// chat endpoints in auto mode on one loopback port, for trying the app by hand
// without a model; it prints the addresses to give the app.
if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  const server = await startScriptedServer();
  for (const vendor of MODEL_VENDORS) mountModelChat(server, vendor, { auto: true });
  mountModelApi(server, { auto: true });
  const origin = server.origin;
  console.log(JSON.stringify({ vendorUrls: { anthropic: origin, openai: origin, gemini: origin }, ollamaHost: origin, apiBaseUrl: origin }));
}
