/*
 * Checks that commands marked Serially run one at a time and in arrival order, even across two
 * names, while dispatch itself returns at once. Thirty calls go out in a burst to slow_task, which
 * notes order and overlaps in the Log behind g_log; the last answer releases the test. g_log must
 * be set before the first dispatch and its Log must live until the last task has answered.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tevarion/host.h"

namespace {

using shell::CommandCall;
using shell::Reply;
using shell::ReplyOutcome;
using tevarion::CommandEntry;

struct Log {
  std::mutex mutex;
  std::vector<std::string> order;
  std::atomic<int> running = 0;
  std::atomic<int> overlaps = 0;
};
Log* g_log = nullptr;

// Slow enough that concurrent runs would overlap and finish out of order.
void slow_task(CommandCall call) {
  // fetch_add returns the count before this task, so anything but 0 means another one is still
  // running.
  if (g_log->running.fetch_add(1) != 0)
    ++g_log->overlaps;
  // Arguments of odd length take 3 ms, others 1 ms: "0" would be overtaken by " 1" if both ran
  // together.
  std::this_thread::sleep_for(std::chrono::milliseconds(call.args_json.size() % 2 ? 3 : 1));
  {
    std::lock_guard lock(g_log->mutex);
    g_log->order.push_back(call.args_json);
  }
  // The log is not touched after the reply is resolved, since the last answer lets the test return
  // and destroy it.
  g_log->running.fetch_sub(1);
  std::move(call.reply).resolve(nullptr);
}

constexpr CommandEntry k_table[] = {
    {"serial_a", slow_task, CommandEntry::Receives::WholeCall, CommandEntry::Runs::Serially},
    {"serial_bb", slow_task, CommandEntry::Receives::WholeCall, CommandEntry::Runs::Serially},
};

TEST(SerialDispatch, SerialTasksRunOneAtATimeInArrivalOrderAndDispatchDoesNotWait) {
  Log log;
  g_log = &log;
  std::vector<std::string> expected;
  std::promise<void> all_answered;
  auto left = std::make_shared<std::atomic<int>>(30);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 30; ++i) {
    // Zero to two leading blanks vary the length, and with it the sleep.
    std::string args = std::string(static_cast<std::size_t>(i % 3), ' ') + std::to_string(i);
    expected.push_back(args);
    CommandCall call{.name = i % 2 ? "serial_a" : "serial_bb",
                     .args_json = args,
                     .headers = {},
                     .window_label = "main",
                     .webview_label = "main",
                     .origin = "tevarion://localhost",
                     .grants = {},
                     .reply = Reply([left, &all_answered](const ReplyOutcome&) {
                       // The old value is 1 just for the last of the thirty answers.
                       if (left->fetch_sub(1) == 1)
                         all_answered.set_value();
                     })};
    ASSERT_TRUE(tevarion::dispatch_with(k_table, std::move(call)).was_taken());
  }
  // Thirty tasks of at least a millisecond each could not have run yet.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
  ASSERT_EQ(all_answered.get_future().wait_for(std::chrono::seconds(10)),
            std::future_status::ready);
  std::lock_guard lock(log.mutex);
  EXPECT_EQ(log.order, expected);
  EXPECT_EQ(log.overlaps, 0);
  g_log = nullptr;
}

} // namespace
