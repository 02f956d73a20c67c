// Helpers for the web-mode end-to-end tests: the static export on loopback
// with the fake /api behind it, and Debian's chromium driven by playwright-core
// with a fresh profile per browser.

import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { startApiServer } from "../../fakes/scripted-server.mjs";
import { startStaticServer } from "./static-server.mjs";

const here = dirname(fileURLToPath(import.meta.url));
export const EXPORT_DIR = process.env.TEVARION_WEB_OUT ?? resolve(here, "../../../web/out");
const CHROMIUM = process.env.CHROMIUM ?? "/usr/bin/chromium";

const CHROMIUM_FLAGS = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

// Starts the fake API, the static server in front of it and a browser.
// `vendorUrls` ({ anthropic: fake.origin, ... }) points the pages' vendor
// addresses at loopback fakes. `close()` stops all three and removes the profile.
export async function startWebApp({ viewport = { width: 1280, height: 800 }, vendorUrls } = {}) {
  if (!existsSync(join(EXPORT_DIR, "index.html"))) {
    throw new Error(`no static export in ${EXPORT_DIR}: run npm run build in web/ first`);
  }
  const api = await startApiServer();
  const site = await startStaticServer({ root: EXPORT_DIR, apiOrigin: api.origin });
  const profile = mkdtempSync(join(tmpdir(), "tevarion-chromium-"));
  let context;
  try {
    context = await chromium.launchPersistentContext(profile, {
      executablePath: CHROMIUM,
      headless: true,
      args: CHROMIUM_FLAGS,
      viewport,
    });
  } catch (error) {
    await Promise.all([site.close(), api.close()]);
    rmSync(profile, { recursive: true, force: true });
    throw error;
  }
  if (vendorUrls) {
    await context.addInitScript((urls) => {
      Object.defineProperty(window, "__TEVARION_TEST_VENDOR_URLS__", { value: Object.freeze(urls) });
    }, vendorUrls);
  }
  const page = context.pages()[0] ?? (await context.newPage());
  const pageErrors = [];
  page.on("pageerror", (error) => pageErrors.push(error));
  return {
    api,
    site,
    page,
    context,
    pageErrors,
    url: (path = "/") => new URL(path, site.origin).href,
    async close() {
      await context.close().catch(() => {});
      await Promise.all([site.close(), api.close()]);
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// From the launch screen into the workspace, as a first visit goes.
export async function enterWorkspace(app) {
  await app.page.goto(app.url("/"));
  await app.page.getByRole("button", { name: "Launch Workspace" }).click();
  await app.page.getByRole("navigation", { name: "Workspace" }).waitFor();
}
