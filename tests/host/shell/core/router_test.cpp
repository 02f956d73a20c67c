/*
 * Checks how a call from the page is admitted, routed and answered, and the origin, argument and
 * label helpers that this rests on. Each router test builds a capability table, a plug-in list and
 * a handler for app commands, then sends a call through `Router::route`. The answer comes back
 * through a callback into an `Answer` held by the test, so it can be read as soon as `route`
 * returns. The remaining tests call the helpers directly, with no router.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "router.h"

namespace {

using namespace shell;

class FakeApp final : public App {
public:
  const AppContext& context() const override { return m_context; }
  Window* window(std::string_view) override { return nullptr; }
  // Runs the task before returning, so work posted by the code under test is finished when the
  // test reads its answer.
  void post_to_main(std::function<void()> task) override { task(); }
  std::filesystem::path config_dir() const override { return "/tmp"; }
  std::filesystem::path data_dir() const override { return "/tmp"; }
  void exit(int) override {}
  void evaluate_in_page(std::string_view, std::string) override {}
  void on_window_event(std::function<void(const WindowEvent&)>) override {}

private:
  AppContext m_context;
};

// Stands in for the `fs` plug-in and keeps what the router handed it. `invoke` answers at once, so
// one `route` call yields both the record and the reply.
class RecordingPlugin final : public Plugin {
public:
  std::string_view name() const override { return "fs"; }
  // Knows a single command, so a granted call to another `fs` command gets past the table and then
  // ends as "not found".
  bool has_command(std::string_view command) const override { return command == "write_file"; }
  void invoke(App&, std::string_view command, CommandCall call) override {
    // Copied into a string because the view need not outlive the call.
    seen_command = std::string(command);
    seen_grants = call.grants;
    std::move(call.reply).resolve(true);
  }
  std::string seen_command;
  MatchedGrants seen_grants;
};

// Grants three commands to local pages in window "main". Two of them cannot run: no `sql` plug-in
// is registered, and `RecordingPlugin` lacks the long `fs` command. They show what is answered
// when the grant exists but its target does not.
CapabilityTable table_for_tests() {
  CapabilityTable table;
  // The final 1 is the key into `command_scopes` below; through it a `write_file` call receives
  // the "**" scope.
  Grant main_only{ExecutionContext::Local, {"main"}, {}, 1};
  table.allowed_commands["plugin:fs|write_file"] = {main_only};
  table.allowed_commands["plugin:fs|read_text_file_missing_plugin_command"] = {main_only};
  table.allowed_commands["plugin:sql|load"] = {main_only, main_only};
  table.command_scopes[1] = Scope{{nlohmann::json{{"path", "**"}}}, {}};
  // Keyed by plug-in name, not by grant, so it goes with an admitted `fs` call in addition to the
  // command's own scope.
  table.global_scopes["fs"] = Scope{{nlohmann::json{{"path", "$APPDATA"}}}, {}};
  return table;
}

// Stays empty until the reply callback runs, which lets a test tell "no answer" from a failure
// answer.
struct Answer {
  std::optional<ReplyOutcome> outcome;
};

// The callback holds a reference to `answer`, so the `Answer` must outlive the call and its reply.
// The webview label is "main" whatever window is passed, so the case with window "other" is
// refused on the window label.
CommandCall make_call(std::string name, std::string origin, std::string window, Answer& answer) {
  return CommandCall{.name = std::move(name),
                     .args_json = "{}",
                     .headers = {},
                     .window_label = std::move(window),
                     .webview_label = "main",
                     .origin = std::move(origin),
                     .grants = {},
                     .reply = Reply([&answer](ReplyOutcome o) { answer.outcome = std::move(o); })};
}

// The rows fix the order of the checks as well as the texts. A plug-in call is held against the
// table first, then its plug-in is looked up, then its command: `plugin:sql|load` is granted and
// so gets as far as "plugin sql not found". An app command from a foreign origin is refused, while
// one from the app reaches the handler and is "not found" once that declines.
TEST(Router, RefusalsCarryTheirExactTexts) {
  struct Case {
    const char* name;
    const char* origin;
    const char* window;
    const char* failure;
  };
  const Case cases[] = {
      {"plugin:fs|read_text_file", "tevarion://localhost", "main",
       "Command plugin:fs|read_text_file not allowed by ACL"},
      {"plugin:fs|write_file", "tevarion://localhost", "other",
       "Command plugin:fs|write_file not allowed by ACL"},
      {"plugin:fs|write_file", "http://127.0.0.1:8000", "main",
       "Command plugin:fs|write_file not allowed by ACL"},
      {"plugin:sql|load", "tevarion://localhost", "main", "plugin sql not found"},
      {"plugin:fs|read_text_file_missing_plugin_command", "tevarion://localhost", "main",
       "Command plugin:fs|read_text_file_missing_plugin_command not found"},
      {"native_http_request", "null", "main", "Command native_http_request not allowed by ACL"},
      {"Native_http_request", "tevarion://localhost", "main",
       "Command Native_http_request not found"},
      {"plugin:", "tevarion://localhost", "main", "Command plugin: not allowed by ACL"},
  };
  auto table = table_for_tests();
  std::vector<std::unique_ptr<Plugin>> plugins;
  plugins.push_back(std::make_unique<RecordingPlugin>());
  // Declining gives the call back with its reply still open, so the router can answer "not found"
  // itself.
  Router router(table, plugins, [](CommandCall call) { return Handoff::decline(std::move(call)); });
  FakeApp app;
  for (const auto& c : cases) {
    Answer answer;
    router.route(app, make_call(c.name, c.origin, c.window, answer));
    // Must be fatal, since the next lines dereference the optional.
    ASSERT_TRUE(answer.outcome) << c.name;
    EXPECT_EQ(answer.outcome->kind, ReplyOutcome::Kind::Failure) << c.name;
    EXPECT_EQ(answer.outcome->payload, c.failure) << c.name;
  }
}

TEST(Router, AdmittedPluginCallGetsItsScopes) {
  auto table = table_for_tests();
  std::vector<std::unique_ptr<Plugin>> plugins;
  plugins.push_back(std::make_unique<RecordingPlugin>());
  // `plugins` keeps ownership. It is passed on as an lvalue and `unique_ptr` cannot be copied, so
  // this pointer stays good for the whole test.
  auto* plugin = static_cast<RecordingPlugin*>(plugins.front().get());
  Router router(table, plugins, [](CommandCall call) { return Handoff::decline(std::move(call)); });
  FakeApp app;
  Answer answer;
  router.route(app, make_call("plugin:fs|write_file", "tevarion://localhost", "main", answer));
  ASSERT_TRUE(answer.outcome);
  EXPECT_EQ(answer.outcome->kind, ReplyOutcome::Kind::Value);
  // The plug-in sees the bare command: `plugin:fs|write_file` arrives as `write_file`.
  EXPECT_EQ(plugin->seen_command, "write_file");
  // One matching grant with scope key 1 gives one scope. The check is fatal because the next line
  // indexes the list.
  ASSERT_EQ(plugin->seen_grants.command_scopes.size(), 1U);
  EXPECT_EQ(plugin->seen_grants.command_scopes[0].allow[0]["path"], "**");
  ASSERT_TRUE(plugin->seen_grants.global_scope);
}

// With an empty table a plug-in call would be refused, so an answer here shows that app commands
// from the app's own origin do not need an entry.
TEST(Router, AppCommandsFromTheAppGoToTheHandlerWithoutTheTable) {
  CapabilityTable empty;
  std::vector<std::unique_ptr<Plugin>> plugins;
  std::string taken;
  Router router(empty, plugins, [&](CommandCall call) {
    if (call.name != "ollama_get")
      return Handoff::decline(std::move(call));
    taken = call.name;
    // Resolving takes the reply as an rvalue and uses it up. `taken()` then tells the router that
    // the handler has dealt with the call.
    std::move(call.reply).resolve(1);
    return Handoff::taken();
  });
  FakeApp app;
  Answer answer;
  router.route(app, make_call("ollama_get", "tevarion://localhost", "main", answer));
  EXPECT_EQ(taken, "ollama_get");
  ASSERT_TRUE(answer.outcome);
  // Payloads are JSON text, so the number 1 arrives as the string "1".
  EXPECT_EQ(answer.outcome->payload, "1");
}

// The inner braces destroy the call, and with it the unanswered reply, before the checks run.
// `answer` lives outside them because the reply still writes to it while being destroyed.
TEST(Router, DroppedReplyRejectsInsteadOfHanging) {
  Answer answer;
  { auto call = make_call("x", "tevarion://localhost", "main", answer); }
  ASSERT_TRUE(answer.outcome);
  EXPECT_EQ(answer.outcome->kind, ReplyOutcome::Kind::Failure);
  EXPECT_EQ(answer.outcome->payload, k_dropped_reply_text);
}

TEST(Envelope, ArgumentsThatAreNotAnObjectFailWhenRead) {
  Answer answer;
  auto call = make_call("native_http_request", "tevarion://localhost", "main", answer);
  call.args_json = "[1,2]";
  auto url = arg<std::string>(call, "url");
  ASSERT_FALSE(url.ok());
  EXPECT_EQ(url.error().message,
            "invalid args for command native_http_request: expected a JSON object");
  call.args_json = R"({"url":5})";
  // Cleared together with the change of text, so that the reads below parse the new object and not
  // a result kept from "[1,2]".
  call.parsed_args.reset();
  EXPECT_FALSE(arg<std::string>(call, "url").ok());
  EXPECT_EQ(arg<std::string>(call, "method").error().message,
            "invalid args `method` for command `native_http_request`: command "
            "native_http_request missing required key method");
  // An absent key is a success holding an empty optional here, whereas `arg` reports the same
  // situation as an error.
  auto missing = optional_arg<std::string>(call, "body");
  ASSERT_TRUE(missing.ok());
  EXPECT_FALSE(missing.value().has_value());
}

// The origin keeps scheme, host and port and drops path and query. URIs without a usable host,
// such as `about:blank` and `file:` ones, give the text "null", which the router test above uses
// as a foreign origin.
TEST(Origin, OfUris) {
  const std::pair<const char*, const char*> cases[] = {
      {"tevarion://localhost/index.html", "tevarion://localhost"},
      {"tevarion://localhost", "tevarion://localhost"},
      {"tevarion://localhost.evil/x", "tevarion://localhost.evil"},
      {"http://127.0.0.1:8080/a?b", "http://127.0.0.1:8080"},
      {"about:blank", "null"},
      {"file:///etc/passwd", "null"},
  };
  for (auto [uri, origin] : cases)
    EXPECT_EQ(origin_of(uri), origin) << uri;
}

// The host has to end right after "localhost", at the end of the text or at "/" or "?". Comparing
// the prefix alone would also accept `localhost.evil` and `localhost:8080`.
TEST(Origin, AppUris) {
  for (const char* uri : {"tevarion://localhost", "tevarion://localhost/", "tevarion://localhost?a",
                          "tevarion://localhost/suites?id=1#x"})
    EXPECT_TRUE(is_app_uri(uri)) << uri;
  for (const char* uri :
       {"tevarion://localhost.evil/", "tevarion://localhost:8080/", "tevarion://other/",
        "blob:tevarion://localhost/1", "about:blank", "webkit-pdfjs-viewer://pdfjs/web/viewer.html",
        "http://localhost/", "tevarion:localhost", ""})
    EXPECT_FALSE(is_app_uri(uri)) << uri;
}

// A pattern must cover the whole label, so "main" does not match "main2". In "ma?n*" the "?" takes
// the "i" and the "*" takes "-window".
TEST(Glob, Labels) {
  EXPECT_TRUE(glob_match("main", "main"));
  EXPECT_FALSE(glob_match("main", "main2"));
  EXPECT_TRUE(glob_match("*", "anything"));
  EXPECT_TRUE(glob_match("ma?n*", "main-window"));
  EXPECT_FALSE(glob_match("", "main"));
}

} // namespace
