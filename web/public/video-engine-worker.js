// The video engine's worker. A classic worker on purpose: the engine's script
// is a UMD bundle that only importScripts can load. The page hands it a blob
// URL of the script and the compiled module, both already verified, and asks
// for one step at a time;
// every request { id, op, ... } gets one reply { id, ok, value | message }.
// Progress reports { progress } and signs of life { alive } have no id.
"use strict";

let core = null;

const steps = {
  async load({ coreUrl, module }) {
    importScripts(coreUrl);
    // The page compiled the verified WebAssembly once; each worker only
    // instantiates it. A refused instantiation fails the step, not the wait.
    let refuse;
    const refused = new Promise((_, reject) => {
      refuse = reject;
    });
    const locations = btoa(JSON.stringify({ wasmURL: "", workerURL: "" }));
    core = await Promise.race([
      self.createFFmpegCore({
        mainScriptUrlOrBlob: `${coreUrl}#${locations}`,
        instantiateWasm(imports, receive) {
          WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module), refuse);
          return {};
        },
      }),
      refused,
    ]);
    // A long step says nothing until it ends: log lines show the page it is alive.
    let lastBeat = 0;
    core.setLogger(() => {
      const now = Date.now();
      if (now - lastBeat < 1000) return;
      lastBeat = now;
      self.postMessage({ alive: true });
    });
    core.setProgress(({ progress }) => self.postMessage({ progress }));
    return true;
  },
  writeFile({ path, data }) {
    core.FS.writeFile(path, new Uint8Array(data));
    return true;
  },
  exec({ args }) {
    core.setTimeout(-1);
    core.exec(...args);
    const code = core.ret;
    core.reset();
    return code;
  },
  readFile({ path }) {
    return core.FS.readFile(path).buffer;
  },
  deleteFile({ path }) {
    core.FS.unlink(path);
    return true;
  },
};

self.onmessage = async ({ data }) => {
  const { id, op } = data;
  try {
    if (!Object.hasOwn(steps, op)) throw new Error(`Unknown engine step ${op}`);
    if (op !== "load" && core === null) throw new Error("The compression engine is not loaded.");
    const value = await steps[op](data);
    self.postMessage({ id, ok: true, value }, value instanceof ArrayBuffer ? [value] : []);
  } catch (error) {
    const message = error instanceof Error ? error.message : typeof error === "string" ? error : "";
    self.postMessage({ id, ok: false, message });
  }
};
