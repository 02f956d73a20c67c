import { FileQuestionIcon } from "lucide-react";
import Link from "next/link";
import { buttonVariants } from "@/components/ui/button";
import { isDesktopHost } from "@/lib/host/bridge";

// The desktop app keeps suites in its own database, not in a browser.
const WHERE_STORED = {
  desktop: "Test suites are stored on this computer, so they won't appear on a different computer or user account.",
  web: "Test suites are stored in this browser, so they won't appear on a different device or browser profile.",
};

export function SuiteNotFound() {
  return (
    <div className="mx-auto flex max-w-xl flex-col items-center gap-3 px-6 py-16 text-center">
      <div className="flex size-12 items-center justify-center rounded-full bg-muted text-muted-foreground">
        <FileQuestionIcon className="size-6" />
      </div>
      <h1 className="text-lg font-semibold">Test suite not found</h1>
      <p className="text-sm text-muted-foreground">
        This test suite may have been deleted, or the link is invalid. {isDesktopHost() ? WHERE_STORED.desktop : WHERE_STORED.web}
      </p>
      <div className="mt-2 flex gap-2">
        <Link href="/" className={buttonVariants({ variant: "outline" })}>
          Back to Dashboard
        </Link>
        <Link href="/generate" className={buttonVariants()}>
          Generate Test Cases
        </Link>
      </div>
    </div>
  );
}
