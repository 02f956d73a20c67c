#include "shell/runtime.h"

#include <algorithm>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <cstdio>
#include <exception>
#include <thread>

namespace shell::runtime {

namespace {

constexpr std::size_t k_blocking_threads = 32;

// Never destroyed: detached tasks may still be waiting when the loop ends, and
// the process must not join them on its way out.
asio::thread_pool& worker_pool() {
  static auto* pool =
      new asio::thread_pool(std::max<std::size_t>(4, std::thread::hardware_concurrency()));
  return *pool;
}

asio::thread_pool& blocking_pool() {
  static auto* pool = new asio::thread_pool(k_blocking_threads);
  return *pool;
}

void run_guarded(const std::function<void()>& task) {
  try {
    task();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tevarion: a task failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "tevarion: a task failed\n");
  }
}

} // namespace

void spawn_task(std::function<void()> task) {
  asio::post(worker_pool(), [task = std::move(task)] { run_guarded(task); });
}

void spawn_blocking_task(std::function<void()> task) {
  asio::post(blocking_pool(), [task = std::move(task)] { run_guarded(task); });
}

} // namespace shell::runtime
