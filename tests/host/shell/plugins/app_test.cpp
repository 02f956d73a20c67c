/*
 * Checks the app, updater and webview plug-ins against a fake app. Each test fills the fake's
 * context, creates a plug-in, calls commands by name and compares the JSON that comes back. The
 * app and updater plug-ins are initialised first, from a context built out of the manifest.
 */
#include <gtest/gtest.h>

#include "fake_app.h"
#include "manifest/build_app_context.h"
#include "shell/plugins.h"

namespace {

using test_support::failure;
using test_support::value_of;

TEST(AppPlugin, AnswersFromTheManifest) {
  test_support::FakeApp app;
  app.app_context = manifest::build_app_context({});
  auto plugin = shell::plugins::app();
  ASSERT_TRUE(plugin->initialize(app).ok());
  // Turns one command into one JSON value. Refusals come back as values too, so they can be
  // compared with `failure(...)` in the same way as answers.
  auto ask = [&](std::string_view command, const nlohmann::json& args = nlohmann::json::object()) {
    return value_of(test_support::call(*plugin, app, command, args));
  };
  EXPECT_EQ(ask("identifier"), "com.tevarion.app");
  EXPECT_EQ(ask("name"), "Tevarion");
  EXPECT_EQ(ask("version"), "1.5.0");
  EXPECT_EQ(ask("shell_version"), "2.0.0-tevarion");
  EXPECT_EQ(ask("bundle_type"), "deb");
  EXPECT_EQ(ask("supports_multiple_windows"), false);
  // Adding and removing a listener both answer null, yet the arguments are still checked: without
  // `handler` the call fails, as shown below.
  EXPECT_EQ(ask("register_listener", {{"event", "back-button"}, {"handler", 4}}), nullptr);
  EXPECT_EQ(ask("remove_listener", {{"event", "back-button"}, {"handler", 4}}), nullptr);
  EXPECT_EQ(ask("register_listener", {{"event", "back-button"}}),
            failure("invalid args `handler` for command `plugin:app|register_listener`: command "
                    "plugin:app|register_listener missing required key handler"));
}

// The four commands exist and fail with a fixed text, so a page gets a readable refusal instead of
// "not found". Initialising still demands a well-formed configuration.
TEST(UpdaterPlugin, KeepsTheManifestRecordAndNeverUpdates) {
  test_support::FakeApp app;
  app.app_context = manifest::build_app_context({});
  auto plugin = shell::plugins::updater();
  ASSERT_TRUE(plugin->initialize(app).ok());
  for (const char* command : {"check", "download", "download_and_install", "install"}) {
    ASSERT_TRUE(plugin->has_command(command)) << command;
    EXPECT_EQ(value_of(test_support::call(*plugin, app, command)),
              failure("Updates are not available in this build"))
        << command;
  }

  // `endpoints` is a string where a list is expected. A new plug-in is made for each bad record
  // because the record is checked in `initialize`.
  app.app_context.config.plugins["updater"] = {{"endpoints", "https://one"}, {"pubkey", "k"}};
  auto malformed = shell::plugins::updater()->initialize(app);
  ASSERT_FALSE(malformed.ok());
  EXPECT_EQ(malformed.error().message, "the updater's `endpoints` is not a list");
  app.app_context.config.plugins.erase("updater");
  EXPECT_EQ(shell::plugins::updater()->initialize(app).error().message,
            "the updater has no configuration");
}

TEST(WebviewPlugin, OneViewPerWindow) {
  test_support::FakeApp app;
  shell::WindowConfig config;
  config.label = "main";
  app.app_context.config.windows.push_back(config);
  test_support::FakeWindow window{"main"};
  window.current.webview_size = {800, 600};
  // The fake app stores a plain pointer, so `window` must stay alive while commands run.
  app.windows["main"] = &window;
  auto plugin = shell::plugins::webview();
  // The braces build a one-element array, ["main"], not a string.
  EXPECT_EQ(value_of(test_support::call(*plugin, app, "get_all_webviews")), nlohmann::json{"main"});
  EXPECT_EQ(value_of(test_support::call(*plugin, app, "webview_size")),
            (nlohmann::json{{"width", 800}, {"height", 600}}));
  // An unknown label is an error; it does not fall back to the "main" window used when no label is
  // given.
  EXPECT_EQ(value_of(test_support::call(*plugin, app, "webview_position", {{"label", "x"}})),
            failure("webview x not found"));
}

} // namespace
