import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { startFakeGoogleOAuth } from "../../fakes/google-oauth.mjs";
import { freshHome, invoke, launchApp, waitFor } from "./harness.mjs";

// The desktop sign-in from the page, against the Google fake. The opener's
// log (a test-build hook) stands in for the user's browser: the test follows
// the authorization URL itself.
describe("Google sign-in", () => {
  let app;
  let google;
  let openedLog;

  const opened = () => (existsSync(openedLog) ? readFileSync(openedLog, "utf8").split("\n").filter(Boolean) : []);

  before(async () => {
    google = await startFakeGoogleOAuth();
    const home = freshHome();
    openedLog = join(home.root, "opened.log");
    Object.assign(home.env, {
      TEVARION_TEST_GOOGLE_URL: google.origin,
      TEVARION_TEST_GOOGLE_CLIENT_ID: "1234-abc.apps.googleusercontent.com",
      TEVARION_TEST_GOOGLE_CLIENT_SECRET: "GOCSPX-test",
      TEVARION_TEST_OPENED_LOG: openedLog,
    });
    app = await launchApp({ home });
    await waitFor(() => app.driver.executeScript(() => Boolean(window.__TEVARION__)), { what: "the bridge object" });
  });
  after(async () => {
    await app?.quit();
    await google?.close();
  });

  test("the page gets the profile once the browser has come back", async () => {
    const answer = invoke(app.driver, "google_sign_in", { ignored: true });
    const url = await waitFor(() => opened()[0], { what: "the authorization URL in the opener's log" });
    assert.ok(url.startsWith(`${google.origin}/o/oauth2/v2/auth?client_id=1234-abc.apps.googleusercontent.com&redirect_uri=http%3A%2F%2F127.0.0.1%3A`));

    const atGoogle = await fetch(url, { redirect: "manual" });
    assert.equal(atGoogle.status, 302);
    const back = await fetch(atGoogle.headers.get("location"));
    assert.equal(back.headers.get("content-type"), "text/html");
    assert.match(await back.text(), /<h2>Signed in to Tevarion<\/h2>/);

    assert.deepEqual(await answer, {
      ok: true,
      value: { name: "Ada Lovelace", given_name: "Ada", email: "ada@example.com", picture: "https://lh3.example/a.png" },
    });
    const token = google.requests.find((r) => r.path === "/token");
    assert.equal(new URLSearchParams(token.body).get("code"), google.code);
    assert.equal(google.requests.find((r) => r.path === "/oauth2/v3/userinfo").headers.authorization, `Bearer ${google.accessToken}`);
  });
});
