// Runs inside keyring-session.sh: a private bus with an unlocked keyring.
#include <libsecret/secret.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app_call.h"
#include "tevarion/credentials.h"
#include "tevarion/host.h"

namespace {

using nlohmann::json;
using shell::CommandCall;
using shell::Reply;
using shell::ReplyOutcome;

// What a page would see: a JSON value, or the failure text.
struct Answer {
  // When true, failure stays empty; when false, value stays null and failure holds the text.
  // Keeping the unused member at its default is what lets the defaulted comparison match a whole
  // answer.
  bool ok;
  json value;
  std::string failure;

  friend bool operator==(const Answer&, const Answer&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Answer& a) {
    return out << (a.ok ? "value " + a.value.dump() : "failure \"" + a.failure + "\"");
  }
};
// value(nullptr) is the success answer with a JSON null, which the tests expect from a write, a
// delete, and a read of an entry that does not exist.
Answer value(json v) {
  return {true, std::move(v), {}};
}

// Sends one call through the application's dispatcher, as a page does.
std::future<Answer> issue(
    std::string name, const json& args, const std::function<void()>& on_answer = [] {}) {
  // Shared, because the sink outlives this function and a lambda that owned the move-only promise
  // could not be copied.
  auto promise = std::make_shared<std::promise<Answer>>();
  auto future = promise->get_future();
  auto call = test_support::app_call(
      std::move(name), args.dump(), [promise, on_answer](const ReplyOutcome& outcome) {
        // Runs before the promise is set, so whoever has waited for the future can rely on the
        // callback having finished.
        on_answer();
        if (outcome.kind == ReplyOutcome::Kind::Failure)
          promise->set_value({false, nullptr, outcome.payload});
        else
          promise->set_value({true, json::parse(outcome.payload), {}});
      });
  EXPECT_TRUE(tevarion::dispatch_command(std::move(call)).was_taken());
  return future;
}

// Turns a call that never answers into an ordinary failure answer, so the comparison prints it
// instead of the test hanging. The future is taken by value because get() can be used only once.
Answer settle(std::future<Answer> answer) {
  if (answer.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
    return {false, nullptr, "no answer within 30 s"};
  return answer.get();
}

// Like write and erase below, this waits for its answer, so calls made through these helpers never
// overlap.
Answer read(const std::string& entry) {
  return settle(issue("credential_read", {{"entry", entry}}));
}
Answer write(const std::string& entry, const std::string& secret) {
  return settle(issue("credential_write", {{"entry", entry}, {"secret", secret}}));
}
Answer erase(const std::string& entry) {
  return settle(issue("credential_delete", {{"entry", entry}}));
}

TEST(Credentials, WriteReadOverwriteDeleteAndReadMissing) {
  // The first expectation needs a keyring without this entry; the closing erase leaves it that way
  // again.
  const std::string entry = "qa@example.com/settings/anthropic.apiKey";
  EXPECT_EQ(read(entry), value(nullptr));
  EXPECT_EQ(erase(entry), value(nullptr)) << "deleting a missing entry succeeds";
  EXPECT_EQ(write(entry, "sk-first"), value(nullptr));
  EXPECT_EQ(read(entry), value("sk-first"));
  EXPECT_EQ(write(entry, "sk-second"), value(nullptr));
  EXPECT_EQ(read(entry), value("sk-second"));
  EXPECT_EQ(erase(entry), value(nullptr));
  EXPECT_EQ(read(entry), value(nullptr));
}

TEST(Credentials, SecretsComeBackByteForByte) {
  // The NUL case passes its length, 6 + 1 + 5 = 12, since a string built from the bare literal
  // would end after "before".
  const std::pair<const char*, std::string> cases[] = {
      {"unicode", "pässwörd ✓ 🔑 日本語"},
      {"empty", ""},
      {"a NUL inside", std::string("before\0after", 12)},
      {"spaces and line breaks", " lead\ttab\nline\r\n trail "},
      {"JSON-looking text", R"({"apiKey":"x","n":null})"},
      {"long", std::string(20000, 'k')},
  };
  for (const auto& [what, secret] : cases) {
    // Each case gets an entry of its own, so a secret left by an earlier case cannot make a later
    // one pass.
    std::string entry = std::string("u/secrets/") + what;
    EXPECT_EQ(write(entry, secret), value(nullptr)) << what;
    EXPECT_EQ(read(entry), value(secret)) << what;
  }
}

TEST(Credentials, EntriesWithSimilarNamesAreKeptApart) {
  // The names differ by an added suffix, by the case of the first or last letter, and by a
  // non-ASCII first letter. A lookup by prefix or without regard to case would mix them up.
  const std::vector<std::string> entries = {"alice/jira/apiToken", "alice/jira/apiToken/x",
                                            "Alice/jira/apiToken", "alice/jira/apiTokeN",
                                            "ä/jira/apiToken"};
  // Each secret contains its entry's name, so a mix-up shows which entry was read instead.
  for (const auto& entry : entries)
    ASSERT_EQ(write(entry, "of " + entry), value(nullptr));
  ASSERT_EQ(erase(entries.front()), value(nullptr));
  EXPECT_EQ(read(entries.front()), value(nullptr));
  for (std::size_t i = 1; i < entries.size(); ++i)
    EXPECT_EQ(read(entries[i]), value("of " + entries[i]));
}

// One item per entry, under our own schema, in the default collection.
TEST(Credentials, AWriteReplacesTheItemAndLabelsIt) {
  const std::string entry = "u/github/token";
  ASSERT_EQ(write(entry, "one"), value(nullptr));
  ASSERT_EQ(write(entry, "two"), value(nullptr));
  // Zeroed, so the attribute list ends after the one entry set below. With no flags, the search
  // also matches on the schema name.
  SecretSchema schema{};
  schema.name = "com.tevarion.app.Credential";
  schema.flags = SECRET_SCHEMA_NONE;
  schema.attributes[0] = {"entry", SECRET_SCHEMA_ATTRIBUTE_STRING};
  GError* error = nullptr;
  // Without SECRET_SEARCH_ALL just the first match comes back, and a second item left by the
  // overwrite would go unnoticed. The attribute pairs end with the null.
  GList* found = secret_password_search_sync(&schema, SECRET_SEARCH_ALL, nullptr, &error, "entry",
                                             entry.c_str(), nullptr);
  // The message is evaluated only when the assertion fails, that is, when error is not null.
  ASSERT_EQ(error, nullptr) << error->message;
  ASSERT_EQ(g_list_length(found), 1U);
  auto* item = SECRET_RETRIEVABLE(found->data);
  // The label is a copy owned by the caller, hence g_free; the list owns a reference to each item,
  // dropped below.
  gchar* label = secret_retrievable_get_label(item);
  EXPECT_STREQ(label, "Tevarion: u/github/token");
  g_free(label);
  g_list_free_full(found, g_object_unref);
}

TEST(Credentials, CallsRunOneAtATimeInTheOrderTheyArrived) {
  const std::string entry = "u/trello/token";
  // Issued back to back, without waiting: each answer must come in turn.
  std::mutex mutex;
  std::vector<int> answered;
  // The index is copied into the inner lambda because the parameter is gone once note returns,
  // while the answer comes later, possibly on another thread.
  auto note = [&](int index) {
    return [&, index] {
      std::lock_guard lock(mutex);
      answered.push_back(index);
    };
  };
  constexpr int k_writes = 40;
  std::vector<std::future<Answer>> writes;
  writes.reserve(k_writes);
  for (int i = 0; i < k_writes; ++i)
    writes.push_back(
        issue("credential_write", {{"entry", entry}, {"secret", std::to_string(i)}}, note(i)));
  // Reads "39" only if all forty writes ran before it and the write of "new" did not.
  auto last = issue("credential_read", {{"entry", entry}}, note(k_writes));
  auto write_again =
      issue("credential_write", {{"entry", entry}, {"secret", "new"}}, note(k_writes + 1));
  auto read_again = issue("credential_read", {{"entry", entry}}, note(k_writes + 2));

  // Every future is settled before answered is compared, so all notes are in the vector by then
  // and no lock is needed.
  for (auto& w : writes)
    EXPECT_EQ(settle(std::move(w)), value(nullptr));
  EXPECT_EQ(settle(std::move(last)), value(std::to_string(k_writes - 1)));
  EXPECT_EQ(settle(std::move(write_again)), value(nullptr));
  EXPECT_EQ(settle(std::move(read_again)), value("new"));
  // 43 answers: 0 to 39 for the writes, 40 for the first read, 41 for the extra write, 42 for the
  // last read.
  std::vector<int> expected(k_writes + 3);
  for (int i = 0; i < k_writes + 3; ++i)
    expected[static_cast<std::size_t>(i)] = i;
  EXPECT_EQ(answered, expected);
}

} // namespace
