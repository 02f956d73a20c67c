// The app's processes and their CPU time, read from /proc.

import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";

export const TICKS_PER_SECOND = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).trim());

// utime + stime of a process or thread, in clock ticks.
function ticksOf(statPath) {
  const stat = readFileSync(statPath, "utf8");
  // Fields after the command name, which may hold spaces: utime and stime
  // are the 14th and 15th fields of the line, so the 12th and 13th here.
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  return Number(fields[11]) + Number(fields[12]);
}

export const cpuTicks = (pid) => ticksOf(`/proc/${pid}/stat`);

// The process and every process under it, by pid.
export function processTree(pid) {
  const found = [pid];
  for (let i = 0; i < found.length; i++) {
    for (const task of readdirSync(`/proc/${found[i]}/task`)) {
      try {
        found.push(...readFileSync(`/proc/${found[i]}/task/${task}/children`, "utf8").split(" ").filter(Boolean).map(Number));
      } catch {
        // The thread ended meanwhile.
      }
    }
  }
  return found;
}

export const commandName = (pid) => readFileSync(`/proc/${pid}/comm`, "utf8").trim();

// The host's process and the engine's web process under it.
export function appProcesses(app) {
  const web = processTree(app.pid).find((pid) => commandName(pid).startsWith("WebKitWebProces"));
  if (!web) throw new Error("no web process under the app");
  return { host: app.pid, web };
}

// CPU ticks of a process's threads, summed by thread name; the main thread
// is "main".
export function threadTicks(pid) {
  const byName = new Map();
  for (const task of readdirSync(`/proc/${pid}/task`)) {
    try {
      const name = Number(task) === pid ? "main" : readFileSync(`/proc/${pid}/task/${task}/comm`, "utf8").trim();
      byName.set(name, (byName.get(name) ?? 0) + ticksOf(`/proc/${pid}/task/${task}/stat`));
    } catch {
      // The thread ended meanwhile.
    }
  }
  return byName;
}
