import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { invoke, launchApp, waitForText } from "./harness.mjs";

// The page's way to the keyring of the test desktop, through the real bridge.
describe("the credential store from the page", () => {
  let app;
  before(async () => {
    app = await launchApp();
    await waitForText(app.driver, "Tevarion");
  });
  after(() => app?.quit());

  test("writes, reads, replaces and deletes a secret; a missing one reads as null", async () => {
    const entry = "qa@example.com/settings/openai.apiKey";
    const steps = [
      ["credential_read", { entry }, null],
      ["credential_write", { entry, secret: "sk-ü ✓ 1" }, null],
      ["credential_read", { entry }, "sk-ü ✓ 1"],
      ["credential_write", { entry, secret: "sk-2" }, null],
      ["credential_read", { entry }, "sk-2"],
      ["credential_delete", { entry }, null],
      ["credential_read", { entry }, null],
      ["credential_delete", { entry }, null],
    ];
    for (const [command, args, expected] of steps) {
      assert.deepEqual(await invoke(app.driver, command, args), { ok: true, value: expected }, `${command} ${JSON.stringify(args)}`);
    }
  });

  test("calls sent together without waiting run in order, so the last write wins", async () => {
    const entry = "qa@example.com/github/token";
    const answers = await app.driver.executeAsyncScript(function (entry) {
      const done = arguments[arguments.length - 1];
      const bridge = window.__TEVARION__;
      const calls = [];
      for (let i = 0; i < 20; i++) calls.push(bridge.invoke("credential_write", { entry, secret: `v${i}` }));
      calls.push(bridge.invoke("credential_read", { entry }));
      Promise.all(calls).then((values) => done(values.at(-1)), (error) => done(`failed: ${error.message}`));
    }, entry);
    assert.equal(answers, "v19");
  });

  test("refuses an empty entry name with a clear text", async () => {
    assert.deepEqual(await invoke(app.driver, "credential_read", { entry: "" }), {
      ok: false,
      name: "Error",
      message: "invalid args `entry` for command `credential_read`: the entry name is empty",
    });
  });
});
