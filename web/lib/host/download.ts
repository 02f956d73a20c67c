import { z } from "zod";
import { invoke, isDesktopHost } from "./bridge";
import { blobChunks, CHUNK_BYTES, writeFileBytes, writeFileInChunks } from "./desktop-file-store";

interface DialogFilter {
  name: string;
  extensions: string[];
}

function filtersFor(fileName: string): DialogFilter[] {
  const dot = fileName.lastIndexOf(".");
  if (dot < 0) return [];
  const extension = fileName.slice(dot + 1);
  if (extension === "") return [];
  return [{ name: extension.toUpperCase(), extensions: [extension] }];
}

// The name alone: a typed or stored name never picks the folder the save
// dialog opens in ("../../etc/evil.docx" is offered as "evil.docx").
function offeredName(fileName: string): string {
  const base = fileName.slice(Math.max(fileName.lastIndexOf("/"), fileName.lastIndexOf("\\")) + 1).replace(/\0/g, "");
  return base === "" || base === "." || base === ".." ? "download" : base;
}

// True once the file is saved (or handed to the browser); false when the user cancelled.
export async function downloadBlob(blob: Blob, name: string): Promise<boolean> {
  const fileName = offeredName(name);
  if (!isDesktopHost()) {
    const url = URL.createObjectURL(blob);
    const link = document.createElement("a");
    link.href = url;
    link.download = fileName;
    document.body.appendChild(link);
    link.click();
    link.remove();
    URL.revokeObjectURL(url);
    return true;
  }
  const path = await invoke(
    "plugin:dialog|save",
    { options: { defaultPath: fileName, filters: filtersFor(fileName) } },
    { reply: z.string().nullable() },
  );
  if (path === null || path === "") return false;
  // A large file is read and sent in slices, so neither side holds a second
  // whole copy and the page keeps painting.
  if (blob.size > CHUNK_BYTES) await writeFileInChunks(path, blobChunks(blob));
  else await writeFileBytes(path, await blob.arrayBuffer());
  return true;
}

export function slugify(text: string): string {
  const slug = text
    .trim()
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-/, "")
    .replace(/-$/, "");
  return slug === "" ? "test-suite" : slug;
}
