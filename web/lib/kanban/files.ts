import { evidenceKindFor, readMediaFacts } from "@/lib/evidence/media";
import { getEvidenceFileStore } from "@/lib/host/evidence-file-store";
import { isValidFileId } from "@/lib/host/file-ids";
import type { FileAttachment } from "@/lib/types/knowledge";

const DEFAULT_MIME_TYPE = "application/octet-stream";

// Kind and thumbnail first, then the bytes under a new id; the attachment only
// exists once its bytes are stored.
export async function uploadAttachment(file: File): Promise<FileAttachment> {
  const kind = evidenceKindFor(file.type, file.name);
  const facts = await readMediaFacts(file, kind, file.name);
  const id = crypto.randomUUID();
  await getEvidenceFileStore().write(id, file);
  return { id, name: file.name, mimeType: file.type || DEFAULT_MIME_TYPE, size: file.size, thumbnailDataUrl: facts.thumbnailDataUrl };
}

// A file already gone counts as removed, and an id that cannot name a file
// never had bytes, so a card can always be deleted.
export async function removeAttachmentFiles(attachments: readonly FileAttachment[]): Promise<void> {
  for (const attachment of attachments) {
    if (isValidFileId(attachment.id)) await getEvidenceFileStore().remove(attachment.id);
  }
}
