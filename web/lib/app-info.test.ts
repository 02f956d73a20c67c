import { readFileSync } from "node:fs";
import { describe, expect, test } from "vitest";
import { APP_NAME, APP_VERSION } from "./app-info";

const identityPath = new URL("../../manifest/identity.json", import.meta.url);

describe("app info", () => {
  // The window title and installer come from the manifest, the pages from
  // these constants; a release that bumps one and not the other shows two names.
  test("matches the host manifest", () => {
    const identity = JSON.parse(readFileSync(identityPath, "utf8")) as {
      productName: unknown;
      version: unknown;
    };
    expect({ name: APP_NAME, version: APP_VERSION }).toEqual({
      name: identity.productName,
      version: identity.version,
    });
  });
});
