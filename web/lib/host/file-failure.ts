import { errorMessage } from "@/lib/error-message";

// The host words a failed file command with the real path ("Couldn't write
// file /home/…/evidence/local-guest/f986…: Not a directory"), which means
// nothing to the user and is on stderr already. The page names the file in
// its own terms and keeps only the system's reason.
const HOST_FILE_FAILURE = /^Couldn't (?:check|create folder|read file|write file|remove) [\s\S]+: ([^:]+)$/;
const HOST_SCOPE_REFUSAL = /^Access to [\s\S]+ is not allowed$/;

// The reason of a host file failure, or null for any other failure.
export function hostFileReason(error: unknown): string | null {
  const text = errorMessage(error);
  const failed = HOST_FILE_FAILURE.exec(text);
  if (failed) return failed[1].trim();
  if (HOST_SCOPE_REFUSAL.test(text)) return "Tevarion isn't allowed to use that location";
  return null;
}

// What to show after the name of the file that failed: the reason of a host
// file failure, any other failure's own text.
export function fileFailureReason(error: unknown): string {
  return hostFileReason(error) ?? errorMessage(error);
}
