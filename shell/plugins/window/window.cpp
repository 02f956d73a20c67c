/*
 * Lets pages query and control windows and monitors, and gives them the script behind their own
 * title bars. A call's name selects a function in k_commands; most of these find their window
 * through window_of, then read its state, act on it or search its monitors, and return JSON or an
 * error. The templates field, act and setting turn a member pointer into such a function, so
 * simple commands need no body of their own. The drag script comes back through the same table: it
 * invokes start_dragging and internal_toggle_maximize without a label, which label_of resolves to
 * the calling window.
 */
#include <algorithm>
#include <array>
#include <fmt/format.h>

#include "shell/plugins.h"

namespace shell::plugins {

namespace {

using Json = nlohmann::json;

// Title bars drawn by the pages: elements marked as drag regions move the
// frameless window and toggle maximize on a double click. A press alone never
// hands the pointer to the window manager (that would swallow the release and
// with it clicks and double clicks); the first move with the button held does.
// Presses on controls, or inside them, stay with the page.
constexpr std::string_view k_drag_script = R"js((() => {
  "use strict";
  const bridge = window.__TEVARION__;
  if (!bridge) return;
  const REGION = "data-tevarion-drag-region";
  const CONTROLS = "button, input, select, textarea, a, [contenteditable], [data-no-drag]";
  const SLOP = 3;
  const onRegion = (event) => {
    const target = event.target;
    return target instanceof Element && target.hasAttribute(REGION) && !target.closest(CONTROLS);
  };
  // No label: the host acts on the window the page is in.
  const call = (command) => bridge.invoke("plugin:window|" + command, {}).catch(() => {});
  let press = null;
  document.addEventListener("mousedown", (event) => {
    press = null;
    if (event.button !== 0 || event.detail > 1 || !onRegion(event)) return;
    press = { x: event.screenX, y: event.screenY };
  }, true);
  document.addEventListener("mousemove", (event) => {
    if (!press) return;
    if ((event.buttons & 1) === 0) {
      press = null;
      return;
    }
    if (Math.abs(event.screenX - press.x) < SLOP && Math.abs(event.screenY - press.y) < SLOP) return;
    press = null;
    call("start_dragging");
  }, true);
  document.addEventListener("mouseup", () => {
    press = null;
  }, true);
  document.addEventListener("dblclick", (event) => {
    if (event.button !== 0 || !onRegion(event)) return;
    call("internal_toggle_maximize");
  }, true);
})();
)js";

Json to_json(PhysicalPosition position) {
  return {{"x", position.x}, {"y", position.y}};
}

Json to_json(PhysicalSize size) {
  return {{"width", size.width}, {"height", size.height}};
}

// A monitor without a name gives a null `name`, so the key is present either way. The nested
// objects go through the overloads above and have the same keys as the replies about a window.
Json to_json(const Monitor& monitor) {
  return {{"name", monitor.name ? Json(*monitor.name) : Json(nullptr)},
          {"position", to_json(monitor.position)},
          {"size", to_json(monitor.size)},
          {"workArea",
           {{"position", to_json(monitor.work_area_position)},
            {"size", to_json(monitor.work_area_size)}}},
          {"scaleFactor", monitor.scale_factor}};
}

// Length shared by two ranges on one axis, 0 when they are apart or only touch. A window at 1800
// with length 400 and a monitor at 0 with length 1920 give min(2200, 1920) - max(1800, 0) = 120.
// The 64-bit parameters keep the sums, and the area current_monitor multiplies from two results,
// clear of 32-bit overflow.
std::int64_t overlap(std::int64_t a_start, std::int64_t a_length, std::int64_t b_start,
                     std::int64_t b_length) {
  return std::max<std::int64_t>(0, std::min(a_start + a_length, b_start + b_length) -
                                       std::max(a_start, b_start));
}

// The left and top edges belong to the monitor, the right and bottom edges do not. With monitors
// at 0 and 1920, each 1920 wide, x = 1920 is in the second one alone, so neighbours never both
// claim a point.
bool contains(const Monitor& monitor, double x, double y) {
  return x >= static_cast<double>(monitor.position.x) &&
         y >= static_cast<double>(monitor.position.y) &&
         x < static_cast<double>(monitor.position.x + monitor.size.width) &&
         y < static_cast<double>(monitor.position.y + monitor.size.height);
}

// An explicit `label` wins, even an empty one; then comes the calling window's label, and "main"
// when the call carries none.
Result<std::string> label_of(const CommandCall& call) {
  SHELL_TRY_ASSIGN(auto label, optional_arg<std::string>(call, "label"));
  if (label)
    return *label;
  return call.window_label.empty() ? std::string("main") : call.window_label;
}

// The pointer is borrowed from the app and is never null on success, so callers use it without a
// check.
Result<Window*> window_of(App& app, const CommandCall& call) {
  SHELL_TRY_ASSIGN(auto label, label_of(call));
  Window* window = app.window(label);
  if (!window)
    return make_error(fmt::format("window {} not found", label));
  return window;
}

// Null when no configured window has this label. Callers must allow for that and treat such a
// window as unrestricted. The pointer leads into the app's configuration, not to a copy.
const WindowConfig* config_of(App& app, std::string_view label) {
  for (const auto& config : app.context().config.windows) {
    if (config.label == label)
      return &config;
  }
  return nullptr;
}

Result<WindowState> state_of(App& app, const CommandCall& call) {
  SHELL_TRY_ASSIGN(Window * window, window_of(app, call));
  return window->state();
}

// One overload for each type of state field that k_commands reads through field; a field of a new
// type needs its own overload here.
Json to_json_field(bool value) {
  return value;
}
Json to_json_field(double value) {
  return value;
}
Json to_json_field(const std::string& value) {
  return value;
}
Json to_json_field(PhysicalPosition value) {
  return to_json(value);
}
Json to_json_field(PhysicalSize value) {
  return to_json(value);
}
// Pages get the theme as a word; any value other than Dark reads as "light".
Json to_json_field(Theme theme) {
  return theme == Theme::Dark ? "dark" : "light";
}

// Commands that read one field of the window's state.
template <auto Field> Result<Json> field(App& app, const CommandCall& call) {
  // The field is a template argument, so field<&WindowState::title> is a plain function that fits
  // the table, and the field's type selects the overload of to_json_field.
  SHELL_TRY_ASSIGN(auto state, state_of(app, call));
  return Json(to_json_field(state.*Field));
}

// Turns the outcome of an action into a command's result: the error is passed on, and success,
// which has no value, becomes null.
Result<Json> done(Result<void> result) {
  if (!result.ok())
    return std::move(result).error();
  return Json(nullptr);
}

// Commands that act on the window.
template <Result<void> (Window::*Act)()> Result<Json> act(App& app, const CommandCall& call) {
  SHELL_TRY_ASSIGN(Window * window, window_of(app, call));
  return done((window->*Act)());
}

// Chooses by the window's state at the time of the call and checks no setting.
// internal_toggle_maximize tests `maximizable` first; toggle_maximize_command does not.
Result<Json> toggle_maximize(Window& window) {
  return done(window.is_maximized() ? window.unmaximize() : window.maximize());
}

Result<Json> toggle_maximize_command(App& app, const CommandCall& call) {
  SHELL_TRY_ASSIGN(Window * window, window_of(app, call));
  return toggle_maximize(*window);
}

// The title bar's double click follows the window's settings.
Result<Json> internal_toggle_maximize(App& app, const CommandCall& call) {
  SHELL_TRY_ASSIGN(Window * window, window_of(app, call));
  const WindowConfig* config = config_of(app, window->label());
  // A window set as not maximizable ignores the double click and still answers with success, so
  // the page sees no error. A window without configuration goes on to toggle.
  if (config && !config->maximizable)
    return Json(nullptr);
  return toggle_maximize(*window);
}

// The page wrote what it held after the window asked it to (see the
// close-requested event).
Result<Json> internal_close_flushed(App& app, const CommandCall& call) {
  SHELL_TRY_ASSIGN(Window * window, window_of(app, call));
  // Passes the page's signal on to the window. An error from the window reaches the page as a
  // rejection.
  return done(window->page_flushed());
}

// Sent by the page whenever it goes from holding nothing to holding a write
// not yet done, or back.
Result<Json> internal_close_pending(App& app, const CommandCall& call) {
  SHELL_TRY_ASSIGN(Window * window, window_of(app, call));
  // The flag is read before the window is told anything, so a call whose argument fails leaves the
  // window as it was.
  SHELL_TRY_ASSIGN(auto pending, arg<bool>(call, "pending"));
  return done(window->page_holds_writes(pending));
}

// Asks the window itself, the same reading toggle_maximize bases its choice on, rather than
// fetching a WindowState.
Result<Json> is_maximized(App& app, const CommandCall& call) {
  SHELL_TRY_ASSIGN(Window * window, window_of(app, call));
  return Json(window->is_maximized());
}

// GTK has no such settings; the window's configuration has.
template <bool WindowConfig::*Setting> Result<Json> setting(App& app, const CommandCall& call) {
  // The window is looked up although the answer comes from the configuration, so a label without a
  // window is an error and not a default.
  SHELL_TRY_ASSIGN(Window * window, window_of(app, call));
  const WindowConfig* config = config_of(app, window->label());
  // True when the window has no configuration entry, in line with internal_toggle_maximize, which
  // lets such a window maximize.
  return Json(!config || config->*Setting);
}

Result<Json> available_monitors(App& app, const CommandCall& call) {
  SHELL_TRY_ASSIGN(Window * window, window_of(app, call));
  SHELL_TRY_ASSIGN(auto monitors, window->monitors());
  Json list = Json::array();
  for (const auto& monitor : monitors)
    list.push_back(to_json(monitor));
  return list;
}

// The first monitor flagged as primary, or null when none is; having no primary monitor is not an
// error.
Result<Json> primary_monitor(App& app, const CommandCall& call) {
  SHELL_TRY_ASSIGN(Window * window, window_of(app, call));
  SHELL_TRY_ASSIGN(auto monitors, window->monitors());
  for (const auto& monitor : monitors) {
    if (monitor.primary)
      return to_json(monitor);
  }
  return Json(nullptr);
}

// The monitor that shows most of the window.
Result<Json> current_monitor(App& app, const CommandCall& call) {
  SHELL_TRY_ASSIGN(Window * window, window_of(app, call));
  SHELL_TRY_ASSIGN(auto monitors, window->monitors());
  SHELL_TRY_ASSIGN(auto state, window->state());
  const Monitor* best = nullptr;
  // Starting at 0 with a strict comparison means a monitor that shows nothing of the window is
  // never chosen, and the earlier one wins a tie.
  std::int64_t best_area = 0;
  for (const auto& monitor : monitors) {
    // Shared width times shared height. A window at x = 1800, 400 wide and 600 high, across
    // monitors that meet at 1920, has 120 * 600 = 72000 on the left and 280 * 600 = 168000 on the
    // right, so the right one is chosen.
    auto area = overlap(state.outer_position.x, state.outer_size.width, monitor.position.x,
                        monitor.size.width) *
                overlap(state.outer_position.y, state.outer_size.height, monitor.position.y,
                        monitor.size.height);
    if (area > best_area) {
      best_area = area;
      best = &monitor;
    }
  }
  // Null when the window lies outside every monitor. best points into the local list, so the JSON
  // is built before that list goes.
  return best ? to_json(*best) : Json(nullptr);
}

// The point is compared with the monitors' positions and sizes as they stand, without scaling. The
// window serves only to reach the monitor list; a point outside all monitors gives null.
Result<Json> monitor_from_point(App& app, const CommandCall& call) {
  SHELL_TRY_ASSIGN(Window * window, window_of(app, call));
  SHELL_TRY_ASSIGN(auto x, arg<double>(call, "x"));
  SHELL_TRY_ASSIGN(auto y, arg<double>(call, "y"));
  SHELL_TRY_ASSIGN(auto monitors, window->monitors());
  for (const auto& monitor : monitors) {
    if (contains(monitor, x, y))
      return to_json(monitor);
  }
  return Json(nullptr);
}

Result<Json> cursor_position(App& app, const CommandCall& call) {
  SHELL_TRY_ASSIGN(Window * window, window_of(app, call));
  SHELL_TRY_ASSIGN(auto position, window->cursor_position());
  return to_json(position);
}

// Lists configured windows that exist now, in configured order; a window missing from the
// configuration does not appear.
Result<Json> get_all_windows(App& app, const CommandCall&) {
  Json labels = Json::array();
  for (const auto& config : app.context().config.windows) {
    if (app.window(config.label))
      labels.push_back(config.label);
  }
  return labels;
}

// Stays in the table so that a page calling it learns the reason for the failure. The same goes
// for scene_identifier.
Result<Json> activity_name(App&, const CommandCall&) {
  return make_error("Activity names are not supported on this platform");
}

Result<Json> scene_identifier(App&, const CommandCall&) {
  return make_error("Scene identifiers are not supported on this platform");
}

// Window calls are quick and must run on the main thread anyway.
constexpr std::array<FunctionCommand, 36> k_commands = {{
    {"activity_name", activity_name},
    {"available_monitors", available_monitors},
    {"close", act<&Window::close>},
    {"current_monitor", current_monitor},
    {"cursor_position", cursor_position},
    {"get_all_windows", get_all_windows},
    {"inner_position", field<&WindowState::inner_position>},
    {"inner_size", field<&WindowState::inner_size>},
    {"internal_close_flushed", internal_close_flushed},
    {"internal_close_pending", internal_close_pending},
    {"internal_toggle_maximize", internal_toggle_maximize},
    {"is_always_on_top", field<&WindowState::always_on_top>},
    {"is_closable", field<&WindowState::closable>},
    {"is_decorated", field<&WindowState::decorated>},
    {"is_enabled", field<&WindowState::enabled>},
    {"is_focused", field<&WindowState::focused>},
    {"is_fullscreen", field<&WindowState::fullscreen>},
    {"is_maximizable", setting<&WindowConfig::maximizable>},
    {"is_maximized", is_maximized},
    {"is_minimizable", setting<&WindowConfig::minimizable>},
    {"is_minimized", field<&WindowState::minimized>},
    {"is_resizable", field<&WindowState::resizable>},
    {"is_visible", field<&WindowState::visible>},
    {"maximize", act<&Window::maximize>},
    {"minimize", act<&Window::minimize>},
    {"monitor_from_point", monitor_from_point},
    {"outer_position", field<&WindowState::outer_position>},
    {"outer_size", field<&WindowState::outer_size>},
    {"primary_monitor", primary_monitor},
    {"scale_factor", field<&WindowState::scale_factor>},
    {"scene_identifier", scene_identifier},
    {"start_dragging", act<&Window::start_dragging>},
    {"theme", field<&WindowState::theme>},
    {"title", field<&WindowState::title>},
    {"toggle_maximize", toggle_maximize_command},
    {"unmaximize", act<&Window::unmaximize>},
}};

class WindowPlugin final : public FunctionTablePlugin {
public:
  // The size of k_commands is written by hand: adding an entry without raising it does not
  // compile.
  WindowPlugin() : FunctionTablePlugin("window", k_commands) {}
  // The script names its commands as text, so renaming start_dragging or internal_toggle_maximize
  // in k_commands calls for the same change there. A drag starts once the pointer is 3 away from
  // the press on either axis: a move of (2, 2) does nothing, (3, 0) starts it.
  [[nodiscard]] std::string_view page_script() const override { return k_drag_script; }
};

} // namespace

std::unique_ptr<Plugin> window() {
  return std::make_unique<WindowPlugin>();
}

} // namespace shell::plugins
