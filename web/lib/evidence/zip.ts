// A case saved as one ZIP archive: one entry per file, in list order.

import { errorMessage } from "@/lib/error-message";

// An entry name never reaches outside the archive's folder when unpacked:
// path separators and ".." are taken out.
export function safeEntryName(name: string): string {
  const flat = name
    .replace(/[/\\]/g, "_")
    .replace(/\.\.+/g, ".")
    .replace(/[\u0000-\u001f]/g, "")
    .trim();
  return flat === "" || flat === "." ? "file" : flat;
}

// Two files of one name both reach the archive: the later ones become
// "shot (2).png", "shot (3).png", skipping names already taken.
export function uniqueEntryNames(names: readonly string[]): string[] {
  const taken = new Set<string>();
  return names.map((raw) => {
    const name = safeEntryName(raw);
    let candidate = name;
    if (taken.has(candidate.toLowerCase())) {
      const dot = name.lastIndexOf(".");
      const [stem, extension] = dot > 0 ? [name.slice(0, dot), name.slice(dot)] : [name, ""];
      for (let n = 2; taken.has(candidate.toLowerCase()); n++) candidate = `${stem} (${n})${extension}`;
    }
    taken.add(candidate.toLowerCase());
    return candidate;
  });
}

// "<case name>.zip", with the characters a file system refuses replaced.
export function archiveFileName(caseName: string): string {
  const base = caseName
    .replace(/[<>:"/\\|?*\u0000-\u001f]/g, "_")
    .replace(/[. ]+$/, "")
    .trim();
  return `${base === "" ? "evidence" : base}.zip`;
}

export interface ArchiveEntry {
  name: string;
  read(): Promise<Blob>;
}

// Reads the files one after another; the first that cannot be read fails
// the whole archive, naming it.
export async function buildArchive(entries: readonly ArchiveEntry[]): Promise<Blob> {
  const { default: JSZip } = await import("jszip");
  const zip = new JSZip();
  const names = uniqueEntryNames(entries.map((entry) => entry.name));
  for (const [index, entry] of entries.entries()) {
    let bytes: ArrayBuffer;
    try {
      bytes = await (await entry.read()).arrayBuffer();
    } catch (error) {
      throw new Error(`Couldn't read "${entry.name}": ${errorMessage(error)}`);
    }
    zip.file(names[index], bytes, { binary: true });
  }
  return zip.generateAsync({ type: "blob", mimeType: "application/zip" });
}
