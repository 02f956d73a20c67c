// Vendor base addresses, fixed at build time. Test runs point them at loopback
// fakes through a frozen object the test harness (or a test build of the host)
// defines before any page script runs; nothing a page does later changes them.
type VendorName =
  | "anthropic"
  | "openai"
  | "gemini"
  | "azureDevOps"
  | "github"
  | "trello"
  | "googleAccounts"
  | "googleApi"
  | "videoEngineCdn";

declare global {
  interface Window {
    __TEVARION_TEST_VENDOR_URLS__?: Readonly<Partial<Record<VendorName, string>>>;
  }
}

const BUILT_IN: Record<VendorName, string> = {
  anthropic: process.env.NEXT_PUBLIC_ANTHROPIC_API_URL || "https://api.anthropic.com",
  openai: process.env.NEXT_PUBLIC_OPENAI_API_URL || "https://api.openai.com",
  gemini: process.env.NEXT_PUBLIC_GEMINI_API_URL || "https://generativelanguage.googleapis.com",
  azureDevOps: process.env.NEXT_PUBLIC_AZURE_DEVOPS_URL || "https://dev.azure.com",
  github: process.env.NEXT_PUBLIC_GITHUB_API_URL || "https://api.github.com",
  trello: process.env.NEXT_PUBLIC_TRELLO_API_URL || "https://api.trello.com",
  googleAccounts: process.env.NEXT_PUBLIC_GOOGLE_ACCOUNTS_URL || "https://accounts.google.com",
  googleApi: process.env.NEXT_PUBLIC_GOOGLE_API_URL || "https://www.googleapis.com",
  videoEngineCdn: process.env.NEXT_PUBLIC_VIDEO_ENGINE_CDN_URL || "https://unpkg.com",
};

// The address without a trailing slash, so callers append paths that start with "/".
export function vendorUrl(name: VendorName): string {
  const override = typeof window === "undefined" ? undefined : window.__TEVARION_TEST_VENDOR_URLS__?.[name];
  return (override || BUILT_IN[name]).replace(/\/+$/, "");
}
