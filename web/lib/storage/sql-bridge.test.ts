// @vitest-environment happy-dom
import { afterEach, expect, test } from "vitest";
import { z } from "zod";
import { installFakeBridge, type FakeBridge } from "@/lib/host/fake-bridge";
import { loadSqlDatabase, type SqlDatabase } from "./sql-bridge";

type Reply = Parameters<typeof installFakeBridge>[0];

let bridge: FakeBridge | undefined;
afterEach(() => bridge?.remove());

test.each<{ what: string; replies: Reply; call: (db: SqlDatabase) => Promise<unknown>; text: string }>([
  {
    what: "an execute answer that is not [rows affected, last id]",
    replies: { "plugin:sql|execute": () => ({ rowsAffected: 1 }) },
    call: (db) => db.execute("DELETE FROM x"),
    text: "The host's reply to plugin:sql|execute is not what was expected: Invalid input: expected tuple, received object",
  },
  {
    what: "select rows without the column the caller reads",
    replies: { "plugin:sql|select": () => [{ data: "{}" }, { other: 1 }] },
    call: (db) => db.select("SELECT data FROM x", [], z.object({ data: z.string() })),
    text: "The host's reply to plugin:sql|select is not what was expected: 1.data: Invalid input: expected string, received undefined",
  },
  {
    what: "a load answer that is not a database name",
    replies: { "plugin:sql|load": () => 1 },
    call: () => Promise.resolve(),
    text: "The host's reply to plugin:sql|load is not what was expected: Invalid input: expected string, received number",
  },
])("$what is refused", async ({ replies, call, text }) => {
  bridge = installFakeBridge({ "plugin:sql|load": (args) => args.db, ...replies });
  await expect(loadSqlDatabase("sqlite:x.db").then((db) => call(db))).rejects.toThrow(text);
});
