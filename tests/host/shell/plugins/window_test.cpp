/*
 * Drives the window and webview plugins through their string commands and compares the JSON or
 * failure text that comes back. The fixture registers one fake window as "main" in both the app's
 * config and its window map, so a command passes from ask through the plugin to that fake or its
 * config entry. Tests steer by changing the fake's state or the config, then read the effect back
 * through further commands and the fake's log of calls.
 */
#include <gtest/gtest.h>

#include "fake_app.h"
#include "shell/plugins.h"

namespace {

using test_support::failure;
using test_support::value_of;

class WindowPlugin : public ::testing::Test {
protected:
  // The outer rectangle spans x 2000 to 3600 and y 100 to 1300, inside the right monitor's 1920 to
  // 4480 by 0 to 1440. The left monitor is the primary one, so "current" and "primary" must give
  // different answers.
  void SetUp() override {
    shell::WindowConfig config;
    config.label = "main";
    app.app_context.config.windows.push_back(config);
    app.windows["main"] = &window;
    window.current.title = "Tevarion";
    window.current.scale_factor = 2;
    window.current.inner_size = {1600, 1200};
    window.current.outer_position = {2000, 100};
    window.current.outer_size = {1600, 1200};
    window.current.theme = shell::Theme::Dark;
    shell::Monitor left{"left", {0, 0}, {1920, 1080}, {0, 0}, {1920, 1040}, 1, true};
    shell::Monitor right{"right", {1920, 0}, {2560, 1440}, {1920, 0}, {2560, 1440}, 2, false};
    window.screens = {left, right};
  }
  // A failure comes back as a value too, so either outcome fits one EXPECT_EQ. An empty object
  // drops the label and leaves the choice of window to the plugin.
  nlohmann::json ask(std::string_view command, const nlohmann::json& args = {{"label", "main"}}) {
    return value_of(test_support::call(*plugin, app, command, args));
  }

  test_support::FakeApp app;
  test_support::FakeWindow window{"main"};
  std::unique_ptr<shell::Plugin> plugin = shell::plugins::window();
};

TEST_F(WindowPlugin, ReadsTheWindowInPhysicalPixels) {
  EXPECT_EQ(ask("title"), "Tevarion");
  EXPECT_EQ(ask("scale_factor"), 2.0);
  EXPECT_EQ(ask("inner_size"), (nlohmann::json{{"width", 1600}, {"height", 1200}}));
  EXPECT_EQ(ask("outer_position"), (nlohmann::json{{"x", 2000}, {"y", 100}}));
  EXPECT_EQ(ask("theme"), "dark");
  EXPECT_EQ(ask("is_maximized"), false);
  EXPECT_EQ(ask("is_maximizable"), true);
  EXPECT_EQ(ask("get_all_windows", nlohmann::json::object()), nlohmann::json{"main"});
  // The calling window is the default.
  EXPECT_EQ(ask("title", nlohmann::json::object()), "Tevarion");
  EXPECT_EQ(ask("title", {{"label", "other"}}), failure("window other not found"));
  EXPECT_EQ(ask("activity_name"), failure("Activity names are not supported on this platform"));
  EXPECT_EQ(ask("scene_identifier"),
            failure("Scene identifiers are not supported on this platform"));
}

TEST_F(WindowPlugin, PicksMonitors) {
  EXPECT_EQ(ask("available_monitors").size(), 2U);
  EXPECT_EQ(ask("primary_monitor")["name"], "left");
  // Most of the window is on the right-hand monitor.
  EXPECT_EQ(ask("current_monitor"),
            (nlohmann::json{{"name", "right"},
                            {"position", {{"x", 1920}, {"y", 0}}},
                            {"size", {{"width", 2560}, {"height", 1440}}},
                            {"workArea",
                             {{"position", {{"x", 1920}, {"y", 0}}},
                              {"size", {{"width", 2560}, {"height", 1440}}}}},
                            {"scaleFactor", 2.0}}));
  // A monitor owns its left edge but not its right one: 1919.5 still falls in 0 to 1920, while
  // 1920 itself belongs to the neighbour.
  EXPECT_EQ(ask("monitor_from_point", {{"x", 1919.5}, {"y", 10}})["name"], "left");
  EXPECT_EQ(ask("monitor_from_point", {{"x", 1920}, {"y", 10}})["name"], "right");
  EXPECT_EQ(ask("monitor_from_point", {{"x", -1}, {"y", 10}}), nullptr);
  // From here the window ends at x -3400 and y -3800, so it overlaps no monitor. The answer is
  // null, not a fallback to the primary.
  window.current.outer_position = {-5000, -5000};
  EXPECT_EQ(ask("current_monitor"), nullptr);
}

TEST_F(WindowPlugin, ToggleMaximizeAndTheTitleBarsDoubleClick) {
  EXPECT_EQ(ask("toggle_maximize"), nullptr);
  EXPECT_EQ(ask("is_maximized"), true);
  EXPECT_EQ(ask("internal_toggle_maximize"), nullptr);
  EXPECT_EQ(ask("is_maximized"), false);
  EXPECT_EQ(ask("start_dragging"), nullptr);
  EXPECT_EQ(ask("minimize"), nullptr);
  EXPECT_EQ(ask("close"), nullptr);
  // The page's answer to the close, for the window it is in.
  EXPECT_EQ(ask("internal_close_flushed", nlohmann::json::object()), nullptr);
  EXPECT_EQ(ask("internal_close_pending", {{"pending", true}}), nullptr);
  EXPECT_EQ(ask("internal_close_pending", {{"pending", false}}), nullptr);
  // The is_maximized queries in between leave no entry in the log, and the pending flag decides
  // between the last two names.
  EXPECT_EQ(window.calls, (std::vector<std::string>{"maximize", "unmaximize", "start_dragging",
                                                    "minimize", "close", "page_flushed",
                                                    "page_holds_writes", "page_holds_none"}));

  // A window that may not be maximized ignores the double click, not the button.
  app.app_context.config.windows[0].maximizable = false;
  // The plugin was built before this change, so the new answer shows that the config entry is read
  // at call time.
  EXPECT_EQ(ask("is_maximizable"), false);
  EXPECT_EQ(ask("internal_toggle_maximize"), nullptr);
  EXPECT_EQ(ask("is_maximized"), false);
  EXPECT_EQ(ask("toggle_maximize"), nullptr);
  EXPECT_EQ(ask("is_maximized"), true);
}

TEST_F(WindowPlugin, WindowsThatCannotAnswerSaySo) {
  // Bare can be instantiated only because it overrides every pure virtual of shell::Window. What
  // it leaves out keeps the base behaviour, which the plugins must turn into a failure text.
  class Bare final : public shell::Window {
  public:
    [[nodiscard]] std::string_view label() const override { return "main"; }
    shell::Result<void> show() override { return {}; }
    shell::Result<void> unminimize() override { return {}; }
    shell::Result<void> set_focus() override { return {}; }
    shell::Result<void> minimize() override { return {}; }
    shell::Result<void> maximize() override { return {}; }
    shell::Result<void> unmaximize() override { return {}; }
    [[nodiscard]] bool is_maximized() const override { return false; }
    shell::Result<void> close() override { return {}; }
  } bare;
  app.windows["main"] = &bare;
  EXPECT_EQ(ask("inner_size"), failure("window state is not available for this window"));
  EXPECT_EQ(ask("cursor_position"),
            failure("the cursor position is not available for this window"));

  // No label is passed, so these calls go to the calling window, "main", which is now bare.
  auto webview = shell::plugins::webview();
  EXPECT_EQ(value_of(test_support::call(*webview, app, "internal_toggle_devtools")),
            failure("developer tools is not available for this window"));
  EXPECT_EQ(value_of(test_support::call(*webview, app, "read_clipboard_text")),
            failure("the clipboard is not available for this window"));
}

} // namespace
