import { plural } from "@/lib/format";
import type { DeleteResult, ImportResult } from "./backup";


export const BACKUP_DOWNLOADED_TEXT = "Backup downloaded. API keys are not included, so re-enter them after a restore.";

export function restoredMessage(result: ImportResult): string {
  const text =
    `Restored ${plural(result.suitesImported, "test suite")}, ${plural(result.runsImported, "execution run")}, ` +
    `${plural(result.evidenceImported, "evidence file")}, ${plural(result.knowledgeImported, "Knowledge Hub article")}, ` +
    `and ${plural(result.activityImported, "activity entry", "activity entries")}.`;
  return result.skipped === 0 ? text : `${text} Skipped ${plural(result.skipped, "invalid record")}.`;
}

export function deletedMessage(result: DeleteResult): string {
  return (
    `Deleted ${plural(result.suitesDeleted, "test suite")}, ${plural(result.runsDeleted, "execution run")}, ` +
    `${plural(result.evidenceDeleted, "evidence file")}, ${plural(result.knowledgeDeleted, "Knowledge Hub article")}, and cleared activity.`
  );
}
