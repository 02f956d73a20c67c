// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "./fake-bridge";
import { CHUNK_BYTES } from "./desktop-file-store";
import { downloadBlob, slugify } from "./download";

let bridge: FakeBridge | undefined;
afterEach(() => {
  bridge?.remove();
  bridge = undefined;
  vi.restoreAllMocks();
});

describe("slugify", () => {
  test.each([
    ["Login & Sign-up (v2)", "login-sign-up-v2"],
    ["  Login & Sign-up (v2)  ", "login-sign-up-v2"],
    ["***", "test-suite"],
    ["", "test-suite"],
    ["Café", "caf"],
    ["--Already--Dashed--", "already-dashed"],
    ["UPPER lower 123", "upper-lower-123"],
  ])("%j gives %j", (text, expected) => {
    expect(slugify(text)).toBe(expected);
  });
});

describe("downloadBlob on the desktop", () => {
  test.each([
    ["report.final.pdf", [{ name: "PDF", extensions: ["pdf"] }]],
    ["suite.xlsx", [{ name: "XLSX", extensions: ["xlsx"] }]],
    ["README", []],
  ])("%s offers the filters %j and writes the bytes at the chosen path", async (fileName, filters) => {
    bridge = installFakeBridge({ "plugin:dialog|save": () => "/home/u/picked.out", "plugin:fs|write_file": () => null });
    await expect(downloadBlob(new Blob(["data"]), fileName)).resolves.toBe(true);
    expect(bridge.calls[0]).toEqual({ cmd: "plugin:dialog|save", args: { options: { defaultPath: fileName, filters } } });
    const write = bridge.calls[1]!;
    expect(write.cmd).toBe("plugin:fs|write_file");
    expect(new TextDecoder().decode(write.args as unknown as ArrayBuffer)).toBe("data");
    expect(write.options).toEqual({ headers: { path: "/home/u/picked.out", options: "{}" } });
  });

  test.each([
    ["../../etc/evil.docx", "evil.docx"],
    ["/home/u/.bashrc", ".bashrc"],
    ["C:\\Users\\u\\evil.docx", "evil.docx"],
    ["reports/", "download"],
    ["..", "download"],
  ])("%s is offered to the dialog as %s", async (typed, offered) => {
    bridge = installFakeBridge({ "plugin:dialog|save": () => null });
    await downloadBlob(new Blob(["data"]), typed);
    expect((bridge.calls[0]!.args as { options: { defaultPath: string } }).options.defaultPath).toBe(offered);
  });

  test("a cancelled dialog returns false and writes nothing", async () => {
    bridge = installFakeBridge({ "plugin:dialog|save": () => null });
    await expect(downloadBlob(new Blob(["data"]), "x.csv")).resolves.toBe(false);
    expect(bridge.calls.map((call) => call.cmd)).toEqual(["plugin:dialog|save"]);
  });

  test("a large file goes in slices that the host puts in place at the end; a failed slice discards them", async () => {
    const size = CHUNK_BYTES * 2 + 3;
    const bytes = new Uint8Array(size).map((_, index) => index % 251);
    const stages: string[] = [];
    let staged: Uint8Array[] = [];
    let saved: Buffer | null = null;
    let failAt = -1;
    bridge = installFakeBridge({
      "plugin:dialog|save": () => "/home/u/backup.json",
      "plugin:fs|write_file": (args, options) => {
        const stage = JSON.parse(options!.headers!.options!).stage as string;
        stages.push(stage);
        if (stages.length === failAt) throw new Error("No space left on device");
        if (stage === "start") staged = [];
        if (stage === "start" || stage === "append") staged.push(new Uint8Array(args as unknown as ArrayBuffer).slice());
        if (stage === "commit") saved = Buffer.concat(staged);
        return null;
      },
    });
    await expect(downloadBlob(new Blob([bytes]), "backup.json")).resolves.toBe(true);
    expect(stages).toEqual(["start", "append", "append", "commit"]);
    expect(saved!.length).toBe(size);
    expect(Buffer.compare(saved!, Buffer.from(bytes))).toBe(0);

    stages.length = 0;
    saved = null;
    failAt = 2;
    await expect(downloadBlob(new Blob([bytes]), "backup.json")).rejects.toThrow("No space left on device");
    expect(stages).toEqual(["start", "append", "discard"]);
    expect(saved).toBeNull();
  });

  test("a failed write rejects", async () => {
    bridge = installFakeBridge({
      "plugin:dialog|save": () => "/ro/x.csv",
      "plugin:fs|write_file": () => Promise.reject(new Error("Couldn't write /ro/x.csv: Permission denied")),
    });
    await expect(downloadBlob(new Blob(["data"]), "x.csv")).rejects.toThrow("Permission denied");
  });
});

describe("downloadBlob in web mode", () => {
  test("clicks a temporary download link and revokes its address", async () => {
    const create = vi.spyOn(URL, "createObjectURL").mockReturnValue("blob:fake");
    const revoke = vi.spyOn(URL, "revokeObjectURL").mockImplementation(() => {});
    const clicked: Array<{ href: string; download: string }> = [];
    vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push({ href: this.href, download: this.download });
    });
    await expect(downloadBlob(new Blob(["x"]), "plan.pdf")).resolves.toBe(true);
    expect(create).toHaveBeenCalledOnce();
    expect(clicked).toEqual([{ href: "blob:fake", download: "plan.pdf" }]);
    expect(revoke).toHaveBeenCalledWith("blob:fake");
    expect(document.querySelectorAll("a")).toHaveLength(0);
  });
});
