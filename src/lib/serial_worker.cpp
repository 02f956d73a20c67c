#include "serial_worker.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace tevarion {

namespace {

class SerialWorker {
public:
  void post(std::function<void()> task) {
    std::lock_guard lock(m_mutex);
    if (!m_started) {
      // Detached: the process may end while a task still waits on its service.
      std::thread([this] { work(); }).detach();
      m_started = true;
    }
    m_tasks.push_back(std::move(task));
    m_ready.notify_one();
  }

private:
  void work() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return !m_tasks.empty(); });
        task = std::move(m_tasks.front());
        m_tasks.pop_front();
      }
      try {
        task();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "tevarion: a serial task failed: %s\n", e.what());
      } catch (...) {
        std::fprintf(stderr, "tevarion: a serial task failed\n");
      }
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::deque<std::function<void()>> m_tasks;
  bool m_started = false;
};

// Never destroyed, like the runtime's pools: its thread outlives main().
SerialWorker& worker() {
  static auto* instance = new SerialWorker;
  return *instance;
}

} // namespace

void post_serial_task(std::function<void()> task) {
  worker().post(std::move(task));
}

} // namespace tevarion
