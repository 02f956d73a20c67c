import { backupWorkerSource, type BackupWorker, type BackupWorkerScope } from "../backup-file";

// The backup worker's real source text (reading the file in slices of
// `sliceBytes`) run in this process, with messages
// delivered on later turns as a worker's would be.
export function inProcessBackupWorker(sliceBytes?: number): BackupWorker & { terminated: boolean; crash(): void } {
  const scope: BackupWorkerScope = {
    onmessage: null,
    // Copied at once, as a worker's message is: what cannot be copied throws here.
    postMessage: (message) => {
      const copy = structuredClone(message);
      setTimeout(() => !worker.terminated && worker.onmessage?.({ data: copy }));
    },
  };
  const worker = {
    terminated: false,
    onmessage: null as BackupWorker["onmessage"],
    onerror: null as BackupWorker["onerror"],
    postMessage: (message: Parameters<BackupWorker["postMessage"]>[0]) => setTimeout(() => !worker.terminated && scope.onmessage?.({ data: message })),
    terminate: () => {
      worker.terminated = true;
    },
    crash: () => worker.onerror?.({ preventDefault: () => {} }),
  };
  new Function("self", backupWorkerSource(sliceBytes))(scope);
  return worker;
}
