/*
 * Checks how a command name is matched against a table and how the matching task is started. A
 * call built by call_named goes into dispatch_with, which either hands it back as declined or
 * starts the task on another thread; record then stores what it was given in the shared Seen,
 * answers, and fulfils done. A test that uses record must set g_seen before it dispatches, and
 * wait for the answer or for done before it relies on the stored values. The last test goes
 * through dispatch_command, which takes no table from the caller.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tevarion/host.h"

namespace {

using shell::CommandCall;
using shell::Reply;
using shell::ReplyOutcome;
using tevarion::CommandEntry;

// What the started tasks saw, filled from the runtime's threads.
struct Seen {
  // Guards names and args. A test can hold it to stop record before it stores anything.
  std::mutex mutex;
  std::vector<std::string> names;
  std::vector<std::string> args;
  // A promise can be fulfilled only once, so each dispatched call needs a fresh Seen.
  std::promise<void> done;
};
// Shared, so a task still finishing after the test has read its answer never
// touches a destroyed record.
std::shared_ptr<Seen> g_seen;

void record(CommandCall call) {
  // Copied first, because the test may clear g_seen as soon as the answer arrives, while done has
  // still to be set.
  std::shared_ptr<Seen> seen = g_seen;
  {
    std::lock_guard lock(seen->mutex);
    seen->names.push_back(call.name);
    seen->args.push_back(call.args_json);
  }
  // Answering comes before done, so a test that waits for done knows the reply was already
  // resolved.
  std::move(call.reply).resolve("ok");
  seen->done.set_value();
}

// The name lengths are 10, 11, 14, 19, 20 and 23, so here a length selects at most one entry;
// names of equal length need a table of their own. Only google_sign_in departs from the default
// for what a task receives.
constexpr CommandEntry k_table[] = {
    {"ollama_get", record},
    {"ollama_post", record},
    {"google_sign_in", record, CommandEntry::Receives::ReplyOnly},
    {"native_http_request", record},
    {"native_binary_upload", record},
    {"native_multipart_upload", record},
};

// The defaults let a test spell out just what it checks; the default sink discards the answer.
CommandCall call_named(
    std::string name, std::string args = R"({"url":"http://127.0.0.1/"})",
    Reply::Sink sink = [](ReplyOutcome) {}) {
  return CommandCall{.name = std::move(name),
                     .args_json = std::move(args),
                     .headers = {{"x-test", "1"}},
                     .window_label = "main",
                     .webview_label = "main",
                     .origin = "tevarion://localhost",
                     .grants = {},
                     .reply = Reply(std::move(sink))};
}

TEST(DispatchCommand, NameMatchesByLengthThenBytes) {
  struct Case {
    const char* name;
    const char* expected; // nullptr: rejected
  };
  // "plugin:fs|read_file" has 19 characters, as many as native_http_request, so its length finds a
  // candidate and the bytes must reject it.
  const Case cases[] = {
      {"ollama_get", "ollama_get"},
      {"Ollama_get", nullptr},           // case-sensitive
      {"ollama_gez", nullptr},           // same length, last byte differs
      {"native_http_request ", nullptr}, // length 20 selects native_binary_upload
      {"native_http_request", "native_http_request"},
      {"native_multipart_upload", "native_multipart_upload"},
      {"google_sign_in", "google_sign_in"},
      {"", nullptr},
      {"plugin:fs|read_file", nullptr},
  };
  for (const auto& c : cases) {
    const CommandEntry* entry = tevarion::match_command(k_table, c.name);
    if (!c.expected) {
      EXPECT_EQ(entry, nullptr) << c.name;
      continue;
    }
    // Must stop the test on null, since the next line reads through the pointer.
    ASSERT_NE(entry, nullptr) << c.name;
    EXPECT_EQ(entry->name, c.expected);
  }
}

TEST(DispatchCommand, NamesThatShareALengthAreEachReachable) {
  // Both names have 14 characters. A lookup that gave up after the first entry of that length
  // would never find credential_two.
  constexpr CommandEntry table[] = {
      {"credential_one", record},
      {"credential_two", record},
  };
  for (const char* name : {"credential_one", "credential_two"}) {
    const CommandEntry* entry = tevarion::match_command(table, name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry->name, name);
  }
  // Also 14 characters: each candidate of that length is compared and none fits.
  EXPECT_EQ(tevarion::match_command(table, "credential_six"), nullptr);
}

TEST(DispatchCommand, RejectedCallIsHandedBackWholeAndUnanswered) {
  bool answered = false;
  auto handoff = tevarion::dispatch_with(
      k_table, call_named("Ollama_get", "{}", [&](ReplyOutcome) { answered = true; }));
  // Has to end the test if the call was taken, because declined is dereferenced from here on.
  ASSERT_FALSE(handoff.was_taken());
  EXPECT_EQ(handoff.declined->name, "Ollama_get");
  EXPECT_EQ(handoff.declined->args_json, "{}");
  // An unanswered reply leaves the caller free to answer the declined call itself. The flag
  // checked next confirms that the sink did not run either.
  EXPECT_FALSE(handoff.declined->reply.answered());
  EXPECT_FALSE(answered);
}

TEST(DispatchCommand, ReturnsBeforeTheTaskRunsAndTheTaskAnswersOnce) {
  auto shared = std::make_shared<Seen>();
  Seen& seen = *shared;
  g_seen = shared;
  std::atomic<int> answers = 0;
  std::promise<ReplyOutcome> outcome;
  auto call = call_named("ollama_get", R"({"url":"x"})", [&](ReplyOutcome o) {
    // Counted before the promise is set, so a ready future means the count already includes this
    // answer.
    ++answers;
    outcome.set_value(std::move(o));
  });
  // Holding the lock keeps the task from finishing until dispatch has returned.
  std::unique_lock lock(seen.mutex);
  EXPECT_TRUE(tevarion::dispatch_with(k_table, std::move(call)).was_taken());
  // Readable without a race, as this thread holds the lock that record needs before it adds a
  // name.
  EXPECT_TRUE(seen.names.empty());
  lock.unlock();
  auto got = outcome.get_future();
  ASSERT_EQ(got.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  ReplyOutcome result = got.get();
  EXPECT_EQ(result.kind, ReplyOutcome::Kind::Value);
  // The payload is JSON text, so the string ok arrives with its quotes.
  EXPECT_EQ(result.payload, R"("ok")");
  EXPECT_EQ(answers, 1);
  // No lock is needed: record stored the arguments before it resolved the reply that was waited
  // for above.
  EXPECT_EQ(seen.args.front(), R"({"url":"x"})");
  g_seen = nullptr;
}

TEST(DispatchCommand, SignInTaskGetsOnlyTheReplyChannel) {
  auto shared = std::make_shared<Seen>();
  Seen& seen = *shared;
  g_seen = shared;
  // The default sink drops the answer, so done is the signal to wait for.
  auto done = seen.done.get_future();
  EXPECT_TRUE(tevarion::dispatch_with(k_table, call_named("google_sign_in", R"({"ignored":true})"))
                  .was_taken());
  ASSERT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  std::lock_guard lock(seen.mutex);
  // The arguments given above are withheld from a ReplyOnly task, which sees an empty string.
  EXPECT_EQ(seen.args.front(), "");
  g_seen = nullptr;
}

TEST(DispatchCommand, TwoCallsRunAtTheSameTime) {
  // Each task waits for the other to have started: run one after the other,
  // they would never finish.
  static std::latch both_started(2);
  static std::promise<void> first_done;
  static std::promise<void> second_done;
  constexpr CommandEntry table[] = {
      {"native_http_request",
       [](CommandCall call) {
         // Blocks until the count of two reaches zero, which takes a second task on another
         // thread.
         both_started.arrive_and_wait();
         bool first = call.args_json == "1";
         std::move(call.reply).resolve(nullptr);
         (first ? first_done : second_done).set_value();
       }},
  };
  EXPECT_TRUE(tevarion::dispatch_with(table, call_named("native_http_request", "1")).was_taken());
  EXPECT_TRUE(tevarion::dispatch_with(table, call_named("native_http_request", "2")).was_taken());
  EXPECT_EQ(first_done.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(second_done.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

TEST(DispatchCommand, UnknownNamesAreNotAcceptedByTheApplicationTable) {
  EXPECT_FALSE(tevarion::dispatch_command(call_named("no_such_command")).was_taken());
}

} // namespace
