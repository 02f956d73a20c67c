import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { readdirSync, readFileSync } from "node:fs";
import { join, relative } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import { launchApp, waitForText } from "./harness.mjs";

const root = fileURLToPath(new URL("../../../web/out", import.meta.url));
const sha256 = (bytes) => createHash("sha256").update(bytes).digest("hex");

function exportFiles(folder = root) {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    return entry.isDirectory() ? exportFiles(path) : ["/" + relative(root, path)];
  });
}

describe("the embedded assets through the view", () => {
  let app;
  before(async () => {
    app = await launchApp();
    await waitForText(app.driver, "Launch Workspace");
  });
  after(() => app?.quit());

  // Large files go out while their rest is still being decoded; every file
  // must arrive whole all the same, with its size announced right.
  test("every file of the export arrives byte for byte", async () => {
    const keys = exportFiles().filter((key) => !/[%?#]/.test(key));
    const served = await app.driver.executeAsyncScript(function (paths) {
      const done = arguments[arguments.length - 1];
      const hex = (buffer) => Array.from(new Uint8Array(buffer), (byte) => byte.toString(16).padStart(2, "0")).join("");
      Promise.all(
        paths.map(async (path) => {
          const response = await fetch(path);
          const body = await response.arrayBuffer();
          const digest = await crypto.subtle.digest("SHA-256", body);
          return { path, status: response.status, length: response.headers.get("content-length"), size: body.byteLength, sha: hex(digest) };
        }),
      ).then(done, (error) => done(String(error)));
    }, keys);
    assert.ok(Array.isArray(served), String(served));
    for (const file of served) {
      const bytes = readFileSync(join(root, file.path));
      assert.deepEqual(
        { path: file.path, status: file.status, size: file.size, sha: file.sha },
        { path: file.path, status: 200, size: bytes.length, sha: sha256(bytes) },
      );
      if (file.length !== null) assert.equal(Number(file.length), bytes.length, file.path);
    }
  });
});
