/*
 * Builds the table of plug-in commands that the window "main" may call. capability_table turns
 * each plug-in and command pair into a key such as "plugin:fs|open" and stores grants under it,
 * looking up a scope number for the file-system commands as it goes. The scopes behind those
 * numbers are filled in afterwards, so the numbers in the list and the ids in that loop have to
 * agree. The lists are built on first use and kept, while each call returns a new table.
 */
#include "capabilities.h"

#include <string_view>
#include <utility>
#include <vector>

namespace manifest {

namespace {

using PluginCommands = std::pair<std::string_view, std::vector<std::string_view>>;

// What the window "main" is granted, by plug-in. The tray, menu, image and
// resources plug-ins are granted although the shell registers none of them.
const std::vector<PluginCommands>& granted_commands() {
  // The views point at string literals, which live as long as the program, so the static list may
  // hold them without copying.
  static const std::vector<PluginCommands> commands = {
      {"app",
       {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
        "supports_multiple_windows", "version", "shell_version"}},
      {"dialog", {"message", "open", "save"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"fs",
       {"exists", "mkdir", "open", "read_file", "remove", "write", "write_file",
        "write_text_file"}},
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
  return commands;
}

// The file-system commands each carry the scope of the permission that
// granted them; every scope admits any path.
const std::vector<std::pair<std::string_view, std::uint32_t>>& scoped_commands() {
  // Names are spelled in full here because scope_of compares them with the finished key, not with
  // the bare command. A number may be shared: open, write and write_file all carry 2.
  static const std::vector<std::pair<std::string_view, std::uint32_t>> scoped = {
      {"plugin:fs|write_text_file", 1}, {"plugin:fs|open", 2},   {"plugin:fs|write", 2},
      {"plugin:fs|write_file", 2},      {"plugin:fs|exists", 3}, {"plugin:fs|mkdir", 4},
      {"plugin:fs|read_file", 5},       {"plugin:fs|remove", 6},
  };
  return scoped;
}

// Granted by two permissions each; the second grant changes nothing.
constexpr std::string_view k_granted_twice[] = {"plugin:sql|load", "plugin:sql|select",
                                                "plugin:window|is_maximized"};

// A command outside the list gets no scope at all: "plugin:fs|open" yields 2, "plugin:sql|load"
// yields nullopt.
std::optional<std::uint32_t> scope_of(std::string_view command) {
  for (const auto& [name, id] : scoped_commands()) {
    if (name == command)
      return id;
  }
  return std::nullopt;
}

} // namespace

shell::CapabilityTable capability_table() {
  shell::CapabilityTable table;
  for (const auto& [plugin, commands] : granted_commands()) {
    for (auto command : commands) {
      // The key joins three parts: plug-in "fs" and command "open" give "plugin:fs|open". The
      // entries of scoped_commands and k_granted_twice must use this same form or they match
      // nothing.
      std::string name = "plugin:";
      name.append(plugin).append("|").append(command);
      shell::Grant grant{shell::ExecutionContext::Local, {"main"}, {}, scope_of(name)};
      auto& grants = table.allowed_commands[name];
      // The grant is copied in, so it can be added again below. "plugin:sql|load" ends up with two
      // equal grants, "plugin:sql|execute" with one.
      grants.push_back(grant);
      for (auto twice : k_granted_twice) {
        if (twice == name)
          grants.push_back(grant);
      }
    }
  }
  // The ids 1 to 6 are those used in scoped_commands. A command given a seventh id would refer to
  // a scope with no entry here unless this bound grows too.
  for (std::uint32_t id = 1; id <= 6; ++id)
    table.command_scopes[id] = shell::Scope{{nlohmann::json{{"path", "**"}}}, {}};
  // Keyed by the plug-in's name instead of a number, so no grant above refers to it by id.
  table.global_scopes["opener"] =
      shell::Scope{{nlohmann::json{{"url", "mailto:*"}}, nlohmann::json{{"url", "tel:*"}},
                    nlohmann::json{{"url", "http://*"}}, nlohmann::json{{"url", "https://*"}}},
                   {}};
  table.has_app_permissions = false;
  return table;
}

} // namespace manifest
