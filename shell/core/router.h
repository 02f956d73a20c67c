#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/app.h"
#include "shell/builder.h"
#include "shell/capability.h"
#include "shell/command.h"
#include "shell/plugin.h"
#include "shell/result.h"

namespace shell {

// The origin of the application's own pages.
inline constexpr std::string_view k_app_origin = "tevarion://localhost";

// What the page script sends: the per-launch token, the command name as a
// JSON string, the argument object and, optionally, an object of headers, one
// per line (JSON text never holds a raw newline). Only the name and headers
// are decoded here; the arguments stay text until a task reads them.
struct Envelope {
  std::string token;
  std::string name;
  std::string args_json;
  Headers headers;
};
Result<Envelope> parse_envelope(std::string_view message);

// "scheme://host[:port]" of an absolute URI, or "null" when it has none.
std::string origin_of(std::string_view uri);

// Glob over labels: "*" any run, "?" one character.
bool glob_match(std::string_view pattern, std::string_view text);

struct Admission {
  enum class Route : std::uint8_t { Plugin, App, Refused };
  Route route;
  std::string plugin;  // Route::Plugin
  std::string command; // Route::Plugin
  MatchedGrants grants;
  std::string failure; // Route::Refused
};

// Decides where a call goes, before any plug-in or host code runs.
Admission admit(const CapabilityTable& table, std::string_view name, std::string_view window_label,
                std::string_view origin);

// Routes admitted calls to the plug-ins or the application's handler and
// answers every refused one.
class Router {
public:
  Router(const CapabilityTable& table, std::vector<std::unique_ptr<Plugin>>& plugins,
         InvokeHandler handler)
      : m_table(table), m_plugins(plugins), m_handler(std::move(handler)) {}

  void route(App& app, CommandCall call);

private:
  Plugin* find_plugin(std::string_view name);

  const CapabilityTable& m_table;
  std::vector<std::unique_ptr<Plugin>>& m_plugins;
  InvokeHandler m_handler;
};

std::string not_found_text(std::string_view name);
std::string not_allowed_text(std::string_view name);

} // namespace shell
