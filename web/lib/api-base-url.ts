// Empty when unset: web-mode requests then go to /api under the page's own origin.
export function getApiBaseUrl(): string {
  return process.env.NEXT_PUBLIC_API_BASE_URL ?? "";
}
