/*
 * Answers a page's questions about the application, such as its identity, name and versions, and
 * keeps the page's registrations for application-level events. invoke() hands the reply whatever
 * answer() returns, value or error, so the helpers need not touch the reply. The listener map is
 * the state they share: registering fills it, removing trims it and a page load empties it.
 */
#include <algorithm>
#include <fmt/format.h>
#include <map>

#include "app_info.h"
#include "shell/plugins.h"

namespace shell::plugins {

namespace {

using Json = nlohmann::json;

// Version 1.2.3 with pre "beta" and build "7" gives "1.2.3-beta+7"; an empty part leaves out its
// separator too.
std::string version_text(const SemVer& version) {
  std::string text = fmt::format("{}.{}.{}", version.major, version.minor, version.patch);
  if (!version.pre.empty())
    text += "-" + version.pre;
  if (!version.build.empty())
    text += "+" + version.build;
  return text;
}

class AppPlugin final : public Plugin {
public:
  [[nodiscard]] std::string_view name() const override { return "app"; }
  [[nodiscard]] bool has_command(std::string_view command) const override {
    return command == "bundle_type" || command == "identifier" || command == "name" ||
           command == "version" || command == "shell_version" ||
           command == "supports_multiple_windows" || command == "register_listener" ||
           command == "remove_listener";
  }

  // A page that goes away takes its callbacks with it.
  Result<void> initialize(App& app) override {
    // The callback captures this, so the plug-in has to live as long as the app may call it.
    app.on_window_event([this](const WindowEvent& event) {
      if (event.kind == WindowEvent::Kind::PageLoaded)
        m_listeners.clear();
    });
    return {};
  }

  void invoke(App& app, std::string_view command, CommandCall call) override {
    std::move(call.reply).settle(answer(app, command, call));
  }

private:
  Result<Json> answer(App& app, std::string_view command, const CommandCall& call) {
    const AppContext& context = app.context();
    if (command == "bundle_type")
      return Json(k_bundle_type);
    if (command == "identifier")
      return Json(context.config.identity.identifier);
    if (command == "name")
      return Json(context.package_info.name);
    if (command == "version")
      return Json(version_text(context.package_info.version));
    if (command == "shell_version")
      return Json(k_shell_version);
    // One window, made from the manifest; pages cannot open more.
    if (command == "supports_multiple_windows")
      return Json(false);
    if (command == "register_listener")
      return register_listener(call);
    if (command == "remove_listener")
      return remove_listener(call);
    // Reached by a name that no branch above knows. A command added to has_command() needs a
    // branch here as well.
    return make_error("Command " + call.name + " not found");
  }

  // Application-level events (a mobile back button and the like) never occur
  // on this desktop; the registrations are kept so removing one works.
  Result<Json> register_listener(const CommandCall& call) {
    SHELL_TRY_ASSIGN(auto event, arg<std::string>(call, "event"));
    SHELL_TRY_ASSIGN(auto handler, arg<std::uint64_t>(call, "handler"));
    // The first registration for an event creates its list. Duplicates are kept, so one handler
    // may stand in it twice.
    m_listeners[event].push_back(handler);
    return Json(nullptr);
  }

  Result<Json> remove_listener(const CommandCall& call) {
    SHELL_TRY_ASSIGN(auto event, arg<std::string>(call, "event"));
    SHELL_TRY_ASSIGN(auto handler, arg<std::uint64_t>(call, "handler"));
    auto found = m_listeners.find(event);
    if (found == m_listeners.end())
      return Json(nullptr);
    // Removes every copy of the handler: 5 taken from [5, 7, 5] leaves [7]. A list that ends up
    // empty loses its map entry below.
    std::erase(found->second, handler);
    if (found->second.empty())
      m_listeners.erase(found);
    return Json(nullptr);
  }

  std::map<std::string, std::vector<std::uint64_t>, std::less<>> m_listeners;
};

} // namespace

std::unique_ptr<Plugin> app() {
  return std::make_unique<AppPlugin>();
}

} // namespace shell::plugins
