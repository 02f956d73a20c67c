// Peak memory of the host process while a large answer crosses the HTTP and
// local model bridges. For each size the page makes one native_http_request
// and one ollama_post to a loopback server; the host's peak resident size
// (VmHWM, reset before each call) is printed beside its size at rest, so the
// growth reads as copies of the body. Sizes in MiB: HTTP_MEMORY_SIZES="16 48".
// bench/run.sh runs this inside a throwaway desktop.

import { readFileSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";

import { launchApp, waitForText } from "../tests/e2e/desktop/harness.mjs";

const MIB = 1024 * 1024;
const SIZES = (process.env.HTTP_MEMORY_SIZES ?? "16 48").split(/\s+/).filter(Boolean).map(Number);

// JSON text like a tracker's answer: quotes to escape, all ASCII.
function bodyOf(bytes) {
  const unit = '{"key":"PROJ-1","summary":"A story with \\"quotes\\""},';
  return Buffer.from(unit.repeat(Math.ceil(bytes / unit.length)).slice(0, bytes));
}

const bodies = new Map(SIZES.map((size) => [size, bodyOf(size * MIB)]));
const server = createServer((request, response) => {
  request.resume();
  request.on("end", () => {
    const body = bodies.get(Number(new URL(request.url, "http://x").pathname.slice(1)));
    response.writeHead(200, { "Content-Type": "application/json", "Content-Length": body.length });
    response.end(body);
  });
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const base = `http://127.0.0.1:${server.address().port}`;

function status(pid) {
  const text = readFileSync(`/proc/${pid}/status`, "utf8");
  const kib = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, "m").exec(text)[1]);
  return { rss: kib("VmRSS") / 1024, peak: kib("VmHWM") / 1024 };
}

// Writing 5 to clear_refs sets the peak back to the present size.
function resetPeak(pid) {
  writeFileSync(`/proc/${pid}/clear_refs`, "5");
}

// A fresh host for each call, so what one call leaves behind does not count
// towards the next.
async function measure(command, args, size) {
  const app = await launchApp();
  try {
    await waitForText(app.driver, "Tevarion");
    await app.driver.manage().setTimeouts({ script: 120_000 });
    await new Promise((resolve) => setTimeout(resolve, 500));
    const rest = status(app.pid).rss;
    resetPeak(app.pid);
    const result = await app.driver.executeAsyncScript(
      function (command, args) {
        const done = arguments[arguments.length - 1];
        window.__TEVARION__.invoke(command, args).then(
          (reply) => done({ length: (typeof reply === "string" ? reply : reply.body).length }),
          (error) => done({ error: String(error) }),
        );
      },
      command,
      args,
    );
    const { peak } = status(app.pid);
    const growth = peak - rest;
    const outcome = result.error
      ? `failed: ${result.error.slice(0, 120)}`
      : `${(result.length / MIB).toFixed(1)} MiB received`;
    console.log(
      `${command}, ${size} MiB body: host peak ${peak.toFixed(0)} MiB, at rest ${rest.toFixed(0)} MiB, ` +
        `growth ${growth.toFixed(0)} MiB = ${(growth / size).toFixed(1)}x the body (${outcome})`,
    );
  } finally {
    await app.quit();
  }
}

try {
  for (const size of SIZES) {
    await measure("native_http_request", { url: `${base}/${size}`, method: "GET", headers: {} }, size);
    await measure("ollama_post", { url: `${base}/${size}`, body: "{}" }, size);
  }
} finally {
  server.close();
}
