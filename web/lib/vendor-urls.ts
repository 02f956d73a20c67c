// Vendor base addresses, fixed at build time; test builds point them at
// loopback fakes. Nothing at run time can change them.
export const GOOGLE_ACCOUNTS_URL = process.env.NEXT_PUBLIC_GOOGLE_ACCOUNTS_URL || "https://accounts.google.com";
export const GOOGLE_API_URL = process.env.NEXT_PUBLIC_GOOGLE_API_URL || "https://www.googleapis.com";
