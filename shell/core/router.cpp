#include "router.h"

#include <fmt/format.h>

namespace shell {

namespace {

constexpr std::string_view k_plugin_prefix = "plugin:";

} // namespace

std::string not_found_text(std::string_view name) {
  return fmt::format("Command {} not found", name);
}

std::string not_allowed_text(std::string_view name) {
  return fmt::format("Command {} not allowed by ACL", name);
}

Result<Envelope> parse_envelope(std::string_view message) {
  auto malformed = [] { return make_error("Malformed command message"); };
  auto first = message.find('\n');
  if (first == std::string_view::npos)
    return malformed();
  auto second = message.find('\n', first + 1);
  if (second == std::string_view::npos)
    return malformed();
  Envelope envelope;
  envelope.token = std::string(message.substr(0, first));
  auto name_json = message.substr(first + 1, second - first - 1);
  auto name = nlohmann::json::parse(name_json, nullptr, false);
  if (!name.is_string())
    return malformed();
  envelope.name = name.get<std::string>();
  auto third = message.find('\n', second + 1);
  envelope.args_json = std::string(message.substr(
      second + 1, third == std::string_view::npos ? std::string_view::npos : third - second - 1));
  if (third == std::string_view::npos)
    return envelope;
  auto headers = nlohmann::json::parse(message.substr(third + 1), nullptr, false);
  if (!headers.is_object())
    return malformed();
  for (const auto& [key, value] : headers.items()) {
    if (!value.is_string())
      return malformed();
    envelope.headers.emplace_back(key, value.get<std::string>());
  }
  return envelope;
}

std::string origin_of(std::string_view uri) {
  auto scheme_end = uri.find("://");
  if (scheme_end == std::string_view::npos || scheme_end == 0)
    return "null";
  auto authority_start = scheme_end + 3;
  auto authority_end = uri.find_first_of("/?#", authority_start);
  auto authority = uri.substr(authority_start, authority_end == std::string_view::npos
                                                   ? std::string_view::npos
                                                   : authority_end - authority_start);
  // Credentials never belong to an origin.
  if (auto at = authority.rfind('@'); at != std::string_view::npos)
    authority = authority.substr(at + 1);
  if (authority.empty())
    return "null";
  return fmt::format("{}://{}", uri.substr(0, scheme_end), authority);
}

bool glob_match(std::string_view pattern, std::string_view text) {
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star = std::string_view::npos;
  std::size_t resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
      continue;
    }
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
      continue;
    }
    if (star == std::string_view::npos)
      return false;
    p = star + 1;
    t = ++resume;
  }
  while (p < pattern.size() && pattern[p] == '*')
    ++p;
  return p == pattern.size();
}

Admission admit(const CapabilityTable& table, std::string_view name, std::string_view window_label,
                std::string_view origin) {
  auto refuse = [](std::string text) {
    return Admission{Admission::Route::Refused, {}, {}, {}, std::move(text)};
  };
  bool local = origin == k_app_origin;
  if (!name.starts_with(k_plugin_prefix)) {
    if (local && !table.has_app_permissions)
      return Admission{Admission::Route::App, {}, {}, {}, {}};
    return refuse(not_allowed_text(name));
  }

  auto target = name.substr(k_plugin_prefix.size());
  auto bar = target.find('|');
  std::string plugin(target.substr(0, bar));
  std::string command(bar == std::string_view::npos ? std::string_view{} : target.substr(bar + 1));

  if (table.denied_commands.contains(name))
    return refuse(not_allowed_text(name));
  auto allowed = table.allowed_commands.find(name);
  if (allowed == table.allowed_commands.end())
    return refuse(not_allowed_text(name));

  MatchedGrants grants;
  bool matched = false;
  for (const auto& grant : allowed->second) {
    if ((grant.context == ExecutionContext::Local) != local)
      continue;
    bool window_matches = false;
    for (const auto& pattern : grant.windows)
      window_matches = window_matches || glob_match(pattern, window_label);
    if (!window_matches)
      continue;
    matched = true;
    if (grant.scope_id) {
      if (auto scope = table.command_scopes.find(*grant.scope_id);
          scope != table.command_scopes.end())
        grants.command_scopes.push_back(scope->second);
    }
  }
  if (!matched)
    return refuse(not_allowed_text(name));
  if (auto global = table.global_scopes.find(plugin); global != table.global_scopes.end())
    grants.global_scope = global->second;
  return Admission{
      Admission::Route::Plugin, std::move(plugin), std::move(command), std::move(grants), {}};
}

Plugin* Router::find_plugin(std::string_view name) {
  for (auto& plugin : m_plugins) {
    if (plugin->name() == name)
      return plugin.get();
  }
  return nullptr;
}

void Router::route(App& app, CommandCall call) {
  auto admission = admit(m_table, call.name, call.window_label, call.origin);
  switch (admission.route) {
  case Admission::Route::Refused:
    std::move(call.reply).reject(std::move(admission.failure));
    return;
  case Admission::Route::App: {
    if (m_handler && m_handler(std::move(call)))
      return;
    // Not taken over: the handler moves from the call only when it accepts it.
    std::string text = not_found_text(call.name);  // NOLINT(bugprone-use-after-move)
    std::move(call.reply).reject(std::move(text)); // NOLINT(bugprone-use-after-move)
    return;
  }
  case Admission::Route::Plugin: {
    Plugin* plugin = find_plugin(admission.plugin);
    if (!plugin) {
      std::move(call.reply).reject(fmt::format("plugin {} not found", admission.plugin));
      return;
    }
    if (!plugin->has_command(admission.command)) {
      std::string text = not_found_text(call.name);
      std::move(call.reply).reject(std::move(text));
      return;
    }
    call.grants = std::move(admission.grants);
    plugin->invoke(app, admission.command, std::move(call));
    return;
  }
  }
}

} // namespace shell
