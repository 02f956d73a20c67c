#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace shell {

// A thread of its own that handles the jobs pushed to it one at a time, in
// the order they were pushed. Destroying it waits for the queued jobs.
template <typename Job> class SerialWorker {
public:
  using Handler = std::function<void(Job&)>;

  // Throws std::system_error when no thread can be started.
  explicit SerialWorker(Handler handler)
      : m_handler(std::move(handler)), m_thread([this] { loop(); }) {}
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;
  ~SerialWorker() {
    finish();
    m_thread.join();
  }

  void push(Job job) {
    {
      std::lock_guard lock(m_mutex);
      m_jobs.push_back(std::move(job));
    }
    m_ready.notify_one();
  }

  // Lets the thread end once the jobs queued so far are done.
  void finish() {
    {
      std::lock_guard lock(m_mutex);
      m_finishing = true;
    }
    m_ready.notify_one();
  }

  [[nodiscard]] bool finished() const noexcept { return m_finished.load(); }

private:
  void loop() {
    for (;;) {
      std::deque<Job> batch;
      {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return !m_jobs.empty() || m_finishing; });
        if (m_jobs.empty())
          break;
        batch.swap(m_jobs);
      }
      for (auto& job : batch)
        run_guarded(job);
    }
    m_finished = true;
  }

  // A job that throws still answers: its call's reply rejects when dropped.
  void run_guarded(Job& job) noexcept {
    try {
      m_handler(job);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "tevarion: a queued job failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "tevarion: a queued job failed\n");
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::deque<Job> m_jobs;
  bool m_finishing = false;
  std::atomic<bool> m_finished = false;
  Handler m_handler;
  std::thread m_thread; // last: starts once the rest is built
};

} // namespace shell
