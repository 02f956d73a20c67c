// The fs and save-dialog commands of the desktop host on a real temporary
// folder, added to a test bridge: evidence bytes land on disk as they would
// in the app's data folder, and a saved file lands where the dialog "chose".
import { appendFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, renameSync, rmSync, unlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, isAbsolute, join } from "node:path";
import type { FakeBridge } from "@/lib/host/fake-bridge";

export interface DiskFolder {
  root: string;
  // Where evidence bytes of the local user live.
  evidenceDir: string;
  savePath: string;
  // Lets a test hold up or fail the next writes and removals.
  beforeWrite: (path: string) => Promise<void> | void;
  beforeRemove: (path: string) => Promise<void> | void;
  remove(): void;
}

const noFile = (verb: string, path: string) => new Error(`Couldn't ${verb} ${path}: No such file or directory`);

export function attachDiskFolder(bridge: FakeBridge): DiskFolder {
  const root = mkdtempSync(join(tmpdir(), "evidence-"));
  const data = join(root, "data");
  const folder: DiskFolder = {
    root,
    evidenceDir: join(data, "evidence", "local-guest"),
    savePath: join(root, "chosen", "export.zip"),
    beforeWrite: () => {},
    beforeRemove: () => {},
    remove: () => rmSync(root, { recursive: true, force: true }),
  };
  const resolve = (path: unknown) => (isAbsolute(String(path)) ? String(path) : join(data, String(path)));
  bridge.replies.set("plugin:fs|exists", ({ path }) => existsSync(resolve(path)));
  bridge.replies.set("plugin:fs|mkdir", ({ path }) => void mkdirSync(resolve(path), { recursive: true }));
  // A staged write goes to a file beside the target and takes its place on
  // commit, as the host's does.
  bridge.replies.set("plugin:fs|write_file", async (args, options) => {
    const path = resolve(options!.headers!.path);
    const { stage } = JSON.parse(options!.headers!.options ?? "{}") as { stage?: string };
    const staging = `${path}.staging`;
    if (stage === "discard") return void rmSync(staging, { force: true });
    await folder.beforeWrite(path);
    if (!existsSync(dirname(path))) throw noFile("write file", path);
    const bytes = new Uint8Array(args as unknown as ArrayBuffer);
    if (stage === undefined) writeFileSync(path, bytes);
    else if (stage === "start") writeFileSync(staging, bytes);
    else if (stage === "append") appendFileSync(staging, bytes);
    else renameSync(staging, path);
  });
  bridge.replies.set("plugin:fs|read_file", ({ path }) => {
    const full = resolve(path);
    if (!existsSync(full)) throw noFile("read file", full);
    // Copied into the page's own typed array: a test DOM may bring its own.
    return Uint8Array.from(readFileSync(full)).buffer;
  });
  bridge.replies.set("plugin:fs|remove", async ({ path }) => {
    const full = resolve(path);
    await folder.beforeRemove(full);
    if (!existsSync(full)) throw noFile("remove", full);
    unlinkSync(full);
  });
  bridge.replies.set("plugin:dialog|save", () => {
    mkdirSync(dirname(folder.savePath), { recursive: true });
    return folder.savePath;
  });
  return folder;
}
