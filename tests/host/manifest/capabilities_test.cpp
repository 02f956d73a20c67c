/*
 * Checks the permission table that capability_table builds, first as data and then in use. The
 * earlier tests compare its command names, grants and scopes with lists kept here. The later ones
 * send calls through admit, and through a Router built over a set of plug-ins, to see which are
 * refused, where the others go and what a granted command answers when its plug-in is not
 * registered. Names have the form "plugin:fs|open", and the tests cut them apart by position.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "capabilities.h"
#include "fake_app.h"
#include "manifest/build_app_context.h"
#include "router.h"
#include "shell/plugins.h"

namespace {

using namespace shell;

// The granted commands, by plug-in, as the application's permissions list them.
const std::map<std::string, std::vector<std::string>> k_expected = {
    {"app",
     {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
      "supports_multiple_windows", "version", "shell_version"}},
    {"dialog", {"message", "open", "save"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"fs",
     {"exists", "mkdir", "open", "read_file", "remove", "write", "write_file", "write_text_file"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu",
     {"append",
      "create_default",
      "get",
      "insert",
      "is_checked",
      "is_enabled",
      "items",
      "new",
      "popup",
      "prepend",
      "remove",
      "remove_at",
      "set_accelerator",
      "set_as_app_menu",
      "set_as_help_menu_for_nsapp",
      "set_as_window_menu",
      "set_as_windows_menu_for_nsapp",
      "set_checked",
      "set_enabled",
      "set_icon",
      "set_text",
      "text"}},
    {"opener", {"open_url", "reveal_item_in_dir"}},
    {"path",
     {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
      "resolve_directory"}},
    {"process", {"restart"}},
    {"resources", {"close"}},
    {"sql", {"close", "execute", "load", "select"}},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
      "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
      "set_title", "set_tooltip", "set_visible"}},
    {"updater", {"check", "download", "download_and_install", "install"}},
    {"webview",
     {"get_all_webviews", "internal_toggle_devtools", "read_clipboard_text", "webview_position",
      "webview_size"}},
    {"window",
     {"activity_name",
      "available_monitors",
      "close",
      "current_monitor",
      "cursor_position",
      "get_all_windows",
      "inner_position",
      "inner_size",
      "internal_close_flushed",
      "internal_close_pending",
      "internal_toggle_maximize",
      "is_always_on_top",
      "is_closable",
      "is_decorated",
      "is_enabled",
      "is_focused",
      "is_fullscreen",
      "is_maximizable",
      "is_maximized",
      "is_minimizable",
      "is_minimized",
      "is_resizable",
      "is_visible",
      "maximize",
      "minimize",
      "monitor_from_point",
      "outer_position",
      "outer_size",
      "primary_monitor",
      "scale_factor",
      "scene_identifier",
      "start_dragging",
      "theme",
      "title",
      "toggle_maximize",
      "unmaximize"}},
};

// Kept apart from the names so that a slip in the list above shows up: the set built from that
// list would swallow a duplicate. The counts add up to the 123 checked below, so granting a new
// command means changing the list, its count here and that total.
const std::map<std::string, std::size_t> k_expected_counts = {
    {"app", 8},   {"dialog", 3}, {"event", 4},   {"fs", 8},      {"image", 5},
    {"menu", 22}, {"opener", 2}, {"path", 8},    {"process", 1}, {"resources", 1},
    {"sql", 4},   {"tray", 12},  {"updater", 4}, {"webview", 5}, {"window", 36},
};

// Builds the full names from the list above and compares them with the table's as sets, so a
// missing command and an extra one both fail. Each grant is also checked for its context, window
// and webviews.
TEST(CapabilityTable, GrantsExactlyTheListedCommandsToMainLocally) {
  auto table = manifest::capability_table();
  std::set<std::string> expected;
  std::map<std::string, std::size_t> counts;
  for (const auto& [plugin, commands] : k_expected) {
    // at() throws for a plug-in that has no count, which fails the test.
    EXPECT_EQ(commands.size(), k_expected_counts.at(plugin)) << plugin;
    for (const auto& command : commands)
      expected.insert(std::string("plugin:").append(plugin).append("|").append(command));
  }
  std::set<std::string> granted;
  for (const auto& [name, grants] : table.allowed_commands) {
    granted.insert(name);
    auto bar = name.find('|');
    // 7 is the length of "plugin:". In "plugin:fs|open" the bar is at 9, so the slice takes 9 - 7
    // = 2 characters, "fs".
    ++counts[name.substr(7, bar - 7)];
    // Looks at each grant, not just the first, so that a wider second grant for the same command
    // cannot go unnoticed.
    for (const auto& grant : grants) {
      EXPECT_EQ(grant.context, ExecutionContext::Local) << name;
      EXPECT_EQ(grant.windows, std::vector<std::string>{"main"}) << name;
      EXPECT_TRUE(grant.webviews.empty()) << name;
    }
  }
  EXPECT_EQ(granted, expected);
  EXPECT_EQ(counts, k_expected_counts);
  EXPECT_EQ(table.allowed_commands.size(), 123U);
  EXPECT_TRUE(table.denied_commands.empty());
  EXPECT_FALSE(table.has_app_permissions);
}

// Two grants for one command must agree in windows, scope and context, so the second adds no
// reach. A command that gains or loses a duplicate grant fails here until the set below is
// changed.
TEST(CapabilityTable, ThreeCommandsCarryTwoIdenticalGrants) {
  auto table = manifest::capability_table();
  const std::set<std::string> twice = {"plugin:sql|load", "plugin:sql|select",
                                       "plugin:window|is_maximized"};
  for (const auto& [name, grants] : table.allowed_commands) {
    if (!twice.contains(name)) {
      EXPECT_EQ(grants.size(), 1U) << name;
      continue;
    }
    // Has to stop the test on a mismatch, because grants[1] is read next.
    ASSERT_EQ(grants.size(), 2U) << name;
    EXPECT_EQ(grants[0].windows, grants[1].windows) << name;
    EXPECT_EQ(grants[0].scope_id, grants[1].scope_id) << name;
    EXPECT_EQ(grants[0].context, grants[1].context) << name;
  }
}

// Follows the scope ids from the grants to the scopes they name: first which id each command
// carries, then what is stored under each id, and last the scope kept for a whole plug-in.
TEST(CapabilityTable, FileScopesAndTheOpenerScope) {
  auto table = manifest::capability_table();
  // An id can be shared: open, write and write_file all carry 2. The numbers are part of the
  // expectation, so renumbering the scopes in the table means changing them here too.
  const std::map<std::string, std::uint32_t> scoped = {
      {"plugin:fs|write_text_file", 1}, {"plugin:fs|open", 2},   {"plugin:fs|write", 2},
      {"plugin:fs|write_file", 2},      {"plugin:fs|exists", 3}, {"plugin:fs|mkdir", 4},
      {"plugin:fs|read_file", 5},       {"plugin:fs|remove", 6},
  };
  for (const auto& [name, grants] : table.allowed_commands) {
    auto found = scoped.find(name);
    // Stays empty for a command outside the map, which makes the comparison below demand that its
    // grants carry no scope id at all.
    std::optional<std::uint32_t> expected;
    if (found != scoped.end())
      expected = found->second;
    for (const auto& grant : grants)
      EXPECT_EQ(grant.scope_id, expected) << name;
  }

  ASSERT_EQ(table.command_scopes.size(), 6U);
  // With the size fixed at 6, finding each id from 1 to 6 proves there are no others; at() throws
  // if one is missing.
  for (std::uint32_t id = 1; id <= 6; ++id) {
    const auto& scope = table.command_scopes.at(id);
    EXPECT_EQ(scope.allow, (std::vector<nlohmann::json>{nlohmann::json{{"path", "**"}}})) << id;
    EXPECT_TRUE(scope.deny.empty()) << id;
  }

  ASSERT_EQ(table.global_scopes.size(), 1U);
  const auto& opener = table.global_scopes.at("opener");
  // Vectors compare in order, so rearranging the entries fails the test just as adding one does.
  EXPECT_EQ(opener.allow, (std::vector<nlohmann::json>{{{"url", "mailto:*"}},
                                                       {{"url", "tel:*"}},
                                                       {{"url", "http://*"}},
                                                       {{"url", "https://*"}}}));
  EXPECT_TRUE(opener.deny.empty());
}

// Runs calls through admit with the real table, varying one thing at a time: the command, the
// window or the origin. It then looks at which scopes an admitted call is given.
TEST(CapabilityTable, AdmissionOfCalls) {
  auto table = manifest::capability_table();
  // For an admitted call the expected failure text is empty.
  struct Case {
    const char* name;
    const char* window;
    const char* origin;
    Admission::Route route;
    const char* failure;
  };
  const Case cases[] = {
      {"plugin:fs|read_text_file", "main", "tevarion://localhost", Admission::Route::Refused,
       "Command plugin:fs|read_text_file not allowed by ACL"},
      {"plugin:fs|write_file", "settings", "tevarion://localhost", Admission::Route::Refused,
       "Command plugin:fs|write_file not allowed by ACL"},
      {"plugin:window|minimize", "main", "https://example.com", Admission::Route::Refused,
       "Command plugin:window|minimize not allowed by ACL"},
      {"native_http_request", "main", "https://example.com", Admission::Route::Refused,
       "Command native_http_request not allowed by ACL"},
      {"native_http_request", "main", "tevarion://localhost", Admission::Route::App, ""},
      {"plugin:window|minimize", "main", "tevarion://localhost", Admission::Route::Plugin, ""},
      {"plugin:tray|new", "main", "tevarion://localhost", Admission::Route::Plugin, ""},
  };
  for (const auto& c : cases) {
    auto admission = admit(table, c.name, c.window, c.origin);
    EXPECT_EQ(admission.route, c.route) << c.name << " from " << c.window << " " << c.origin;
    EXPECT_EQ(admission.failure, c.failure) << c.name;
  }

  // The single grant of write_file carries scope id 2, which yields one command scope. The fs
  // plug-in has no entry among the global scopes, so that pointer stays null.
  auto write = admit(table, "plugin:fs|write_file", "main", "tevarion://localhost");
  ASSERT_EQ(write.grants.command_scopes.size(), 1U);
  EXPECT_EQ(write.grants.command_scopes[0].allow[0], (nlohmann::json{{"path", "**"}}));
  EXPECT_FALSE(write.grants.global_scope);

  // The reverse case: open_url has no scope id of its own, but its plug-in has a global scope with
  // four entries.
  auto open = admit(table, "plugin:opener|open_url", "main", "tevarion://localhost");
  EXPECT_TRUE(open.grants.command_scopes.empty());
  ASSERT_TRUE(open.grants.global_scope);
  EXPECT_EQ(open.grants.global_scope->allow.size(), 4U);
}

// Routing with the plug-ins a running application has, in its order.
TEST(CapabilityTable, GrantedCommandsOfUnregisteredPluginsAreNotFound) {
  test_support::FakeApp app;
  // Filled in before the Router is made, since the Router is built from these capabilities.
  app.app_context = manifest::build_app_context({});
  std::vector<std::unique_ptr<Plugin>> plugins = plugins::core();
  plugins.push_back(plugins::single_instance(
      [](App&, const std::vector<std::string>&, const std::filesystem::path&) {}));
  plugins.push_back(plugins::sql());
  plugins.push_back(plugins::updater());
  plugins.push_back(plugins::process());
  plugins.push_back(plugins::dialog());
  plugins.push_back(plugins::fs());
  plugins.push_back(plugins::opener());
  // Calls meant for the application itself are handed back by this handler; the test routes
  // plug-in commands.
  Router router(app.app_context.capabilities, plugins,
                [](CommandCall call) { return Handoff::decline(std::move(call)); });

  // Sends one call from the main window and returns its answer as JSON. It suits commands that
  // answer before route() returns: the reply writes to a local variable, and with no answer by
  // then the result is "no answer".
  auto route = [&](std::string name) {
    std::optional<ReplyOutcome> outcome;
    router.route(app, CommandCall{.name = std::move(name),
                                  .args_json = "{}",
                                  .headers = {},
                                  .window_label = "main",
                                  .webview_label = "main",
                                  .origin = "tevarion://localhost",
                                  .grants = {},
                                  .reply = Reply([&](ReplyOutcome o) { outcome = std::move(o); })});
    return outcome ? test_support::value_of(*outcome) : nlohmann::json("no answer");
  };
  // These four plug-ins have grants but are not in the list above, so their calls pass the
  // permission check and fail on the lookup, with a message naming the plug-in rather than the
  // ACL.
  EXPECT_EQ(route("plugin:tray|new"), test_support::failure("plugin tray not found"));
  EXPECT_EQ(route("plugin:menu|new"), test_support::failure("plugin menu not found"));
  EXPECT_EQ(route("plugin:image|size"), test_support::failure("plugin image not found"));
  EXPECT_EQ(route("plugin:resources|close"), test_support::failure("plugin resources not found"));
  EXPECT_EQ(route("plugin:app|identifier"), "com.tevarion.app");
  EXPECT_EQ(route("plugin:updater|check"),
            test_support::failure("Updates are not available in this build"));

  // The shell's own plug-ins, process and updater have every command granted to them.
  const std::set<std::string> complete = {"app",    "event",   "path",   "webview",
                                          "window", "process", "updater"};
  // Goes from the grants to the plug-ins: a granted command that its plug-in does not know, say
  // after a rename on one side, fails here under its full name.
  for (const auto& [name, grants] : app.app_context.capabilities.allowed_commands) {
    // "plugin:path|join" becomes "path|join"; the bar at 4 then parts "path" from "join".
    auto target = name.substr(7);
    auto bar = target.find('|');
    auto plugin_name = target.substr(0, bar);
    if (!complete.contains(plugin_name))
      continue;
    for (const auto& plugin : plugins) {
      if (plugin->name() == plugin_name) {
        EXPECT_TRUE(plugin->has_command(target.substr(bar + 1))) << name;
      }
    }
  }
}

} // namespace
