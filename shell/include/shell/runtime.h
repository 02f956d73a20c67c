#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace shell::runtime {

// Queues work on the command worker pool; never blocks the caller.
void spawn_task(std::function<void()> task);
// Queues work that waits (sockets, dialogs, sleeps) on the blocking pool.
void spawn_blocking_task(std::function<void()> task);

// Accepts move-only callables (a CommandCall owns its reply).
template <typename F> void spawn(F task) {
  auto holder = std::make_shared<F>(std::move(task));
  spawn_task([holder] { (*holder)(); });
}
template <typename F> void spawn_blocking(F task) {
  auto holder = std::make_shared<F>(std::move(task));
  spawn_blocking_task([holder] { (*holder)(); });
}

} // namespace shell::runtime
