import { toast } from "@/lib/toast";
import { failedWriteText } from "./write-failure-text";

export { FAILED_WRITE_PREFIX } from "./write-failure-text";

// Every store tells the user of a write that did not land this one way. The
// text is the toast's id, so a burst of writes failing for one reason (a
// full disk under a reorder) shows once.
export function reportFailedWrite(error: unknown): void {
  const message = failedWriteText(error);
  toast.error(message, { id: message });
}
