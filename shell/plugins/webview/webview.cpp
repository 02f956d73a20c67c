/*
 * Answers a page's questions about the open web views, toggles the developer tools and reads the
 * clipboard's text. invoke picks one of two paths: run_of maps a name to a function whose result
 * settles the reply at once, while read_clipboard_text passes the reply on to a callback. Commands
 * about a single web view find it through window_of, and its error becomes the rejection.
 */
#include <fmt/format.h>
#include <memory>

#include "shell/plugins.h"

namespace shell::plugins {

namespace {

using Json = nlohmann::json;

// Each window holds one web view under the window's own label.
Result<Window*> window_of(App& app, const CommandCall& call) {
  // An explicit `label` wins, then the label of the calling web view, then "main". An explicit
  // empty label counts as given and is looked up as it is.
  SHELL_TRY_ASSIGN(auto label, optional_arg<std::string>(call, "label"));
  std::string wanted =
      label.value_or(call.webview_label.empty() ? std::string("main") : call.webview_label);
  Window* window = app.window(wanted);
  if (!window)
    return make_error(fmt::format("webview {} not found", wanted));
  return window;
}

// Goes through the configured windows in their configured order and keeps those that exist now, so
// a window without a configuration entry is not listed.
Result<Json> get_all_webviews(App& app, const CommandCall&) {
  Json labels = Json::array();
  for (const auto& config : app.context().config.windows) {
    if (app.window(config.label))
      labels.push_back(config.label);
  }
  return labels;
}

Result<Json> webview_position(App& app, const CommandCall& call) {
  SHELL_TRY_ASSIGN(Window * window, window_of(app, call));
  SHELL_TRY_ASSIGN(auto state, window->state());
  return Json{{"x", state.webview_position.x}, {"y", state.webview_position.y}};
}

Result<Json> webview_size(App& app, const CommandCall& call) {
  SHELL_TRY_ASSIGN(Window * window, window_of(app, call));
  SHELL_TRY_ASSIGN(auto state, window->state());
  return Json{{"width", state.webview_size.width}, {"height", state.webview_size.height}};
}

Result<Json> internal_toggle_devtools(App& app, const CommandCall& call) {
  SHELL_TRY_ASSIGN(Window * window, window_of(app, call));
  SHELL_TRY(window->toggle_devtools());
  return Json(nullptr);
}

class WebviewPlugin final : public Plugin {
public:
  [[nodiscard]] std::string_view name() const override { return "webview"; }
  // Must accept the same names as invoke. read_clipboard_text is tested by itself because run_of
  // has no entry for it.
  [[nodiscard]] bool has_command(std::string_view command) const override {
    return command == "read_clipboard_text" || run_of(command) != nullptr;
  }
  void invoke(App& app, std::string_view command, CommandCall call) override {
    if (command == "read_clipboard_text") {
      read_clipboard_text(app, std::move(call));
      return;
    }
    auto* run = run_of(command);
    if (!run) {
      std::string text = "Command " + call.name + " not found";
      std::move(call.reply).reject(std::move(text));
      return;
    }
    // std::move is only a cast here: run still sees the whole call, and its result is complete
    // before settle is entered.
    std::move(call.reply).settle(run(app, call));
  }

private:
  // The text crosses as bytes, which the page fetches without a JSON parse.
  static void read_clipboard_text(App& app, CommandCall call) {
    auto window = window_of(app, call);
    if (!window.ok()) {
      std::move(call.reply).reject(std::move(window).error().message);
      return;
    }
    // The callback may outlive this function, so it shares ownership of the reply. Copies of the
    // lambda all refer to that one reply.
    auto reply = std::make_shared<Reply>(std::move(call.reply));
    window.value()->read_clipboard_text([reply](Result<std::string> text) {
      if (text.ok())
        std::move(*reply).resolve_bytes(std::move(text).value());
      else
        std::move(*reply).reject(std::move(text).error().message);
    });
  }

  using Run = Result<Json> (*)(App&, const CommandCall&);
  // The one table of commands that answer directly; null means that the name is not among them.
  static Run run_of(std::string_view command) {
    if (command == "get_all_webviews")
      return get_all_webviews;
    if (command == "webview_position")
      return webview_position;
    if (command == "webview_size")
      return webview_size;
    if (command == "internal_toggle_devtools")
      return internal_toggle_devtools;
    return nullptr;
  }
};

} // namespace

std::unique_ptr<Plugin> webview() {
  return std::make_unique<WebviewPlugin>();
}

} // namespace shell::plugins
