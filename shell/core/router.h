#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "origin.h"
#include "shell/app.h"
#include "shell/builder.h"
#include "shell/capability.h"
#include "shell/command.h"
#include "shell/plugin.h"
#include "shell/result.h"

namespace shell {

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
