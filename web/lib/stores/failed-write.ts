import { errorMessage } from "@/lib/error-message";
import { toast } from "@/lib/toast";

export const FAILED_WRITE_PREFIX = "Couldn't save your change: ";

// Every store tells the user of a write that did not land this one way. The
// text is the toast's id, so a burst of writes failing for one reason (a
// full disk under a reorder) shows once.
export function reportFailedWrite(error: unknown): void {
  const message = FAILED_WRITE_PREFIX + errorMessage(error);
  toast.error(message, { id: message });
}
