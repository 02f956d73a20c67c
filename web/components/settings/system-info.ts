export interface SystemInfo {
  os: string;
  arch: string;
}

// Read from the web view's user agent; without a navigator nothing is known.
export function systemInfoFrom(userAgent: string | undefined): SystemInfo {
  if (userAgent === undefined) return { os: "Unknown", arch: "Unknown" };
  let os = "Unknown OS";
  if (userAgent.includes("Windows NT 10.0")) os = "Windows 10/11";
  else if (userAgent.includes("Windows")) os = "Windows";
  else if (userAgent.includes("Mac OS X")) os = "macOS";
  else if (userAgent.includes("Linux")) os = "Linux";
  // Linux engines name 64-bit Intel as x86_64.
  const arch = /Win64|x64|WOW64|x86_64/.test(userAgent) ? "x64" : "x86";
  return { os, arch };
}

export function systemInfoText(appName: string, version: string, info: SystemInfo): string {
  return `${appName} v${version}\n${info.os} (${info.arch})`;
}
