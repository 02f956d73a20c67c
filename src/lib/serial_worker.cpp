#include "serial_worker.h"

#include "shell/serial_worker.h"

namespace tevarion {

void post_serial_task(std::function<void()> task) {
  // Never destroyed, like the runtime's pools: its thread outlives main(),
  // and a task may still wait on its service when the process ends.
  static auto* worker = new shell::SerialWorker<std::function<void()>>(
      [](std::function<void()>& queued) { queued(); });
  worker->push(std::move(task));
}

} // namespace tevarion
