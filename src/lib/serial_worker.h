#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace tevarion {

// Runs posted tasks one at a time, in the order they were posted, on one
// thread of its own that starts with the first task and lives as long as the
// process.
void post_serial_task(std::function<void()> task);

// Accepts move-only callables (a command call owns its reply).
template <typename F> void post_serial(F task) {
  auto holder = std::make_shared<F>(std::move(task));
  post_serial_task([holder] { (*holder)(); });
}

} // namespace tevarion
