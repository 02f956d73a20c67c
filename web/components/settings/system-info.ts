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
  return { os, arch: archFrom(userAgent) };
}

// Linux engines put the machine name of uname after "Linux"; it is named in
// the same convention as "x64" (x86_64 is x64, aarch64 is arm64).
const LINUX_MACHINE_NAMES = new Map([
  ["x86_64", "x64"],
  ["amd64", "x64"],
  ["i386", "x86"],
  ["i486", "x86"],
  ["i586", "x86"],
  ["i686", "x86"],
  ["aarch64", "arm64"],
  ["arm64", "arm64"],
]);

function archFrom(userAgent: string): string {
  if (/Win64|x64|WOW64/.test(userAgent)) return "x64";
  const machine = /\bLinux ([A-Za-z0-9_]+)/.exec(userAgent)?.[1];
  if (machine === undefined) return "x86";
  const named = LINUX_MACHINE_NAMES.get(machine);
  if (named !== undefined) return named;
  if (machine.startsWith("arm")) return "arm";
  return machine;
}

export function systemInfoText(appName: string, version: string, info: SystemInfo): string {
  return `${appName} v${version}\n${info.os} (${info.arch})`;
}
