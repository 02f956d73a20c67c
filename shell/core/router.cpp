/*
 * Admits or refuses each command call against the capability table, then passes it to a plug-in or
 * to the application's handler. The decision comes first and yields the route together with the
 * scopes of the grants that matched; routing then only looks up the target. A call that is
 * refused, declined or finds no target has its reply rejected with a text that says why.
 */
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
    // On a mismatch the last star takes one more character and matching resumes just after it. For
    // "a*c" on "abc" the star first takes nothing, "b" fails against "c", and the retry at "c"
    // succeeds.
    p = star + 1;
    t = ++resume;
  }
  // The text is used up, so only stars, which match an empty run, may remain in the pattern.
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
    // An application command passes only from the app's own origin and only while
    // has_app_permissions is false.
    if (local && !table.has_app_permissions)
      return Admission{Admission::Route::App, {}, {}, {}, {}};
    return refuse(not_allowed_text(name));
  }

  auto target = name.substr(k_plugin_prefix.size());
  auto bar = target.find('|');
  std::string plugin(target.substr(0, bar));
  // "plugin:fs|read" gives plugin "fs" and command "read"; without a bar the whole rest is the
  // plug-in and the command is empty.
  std::string command(bar == std::string_view::npos ? std::string_view{} : target.substr(bar + 1));

  // The denied list is consulted before any grant, so a denial wins over every grant for the same
  // name.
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
    // The loop goes on after a match because the scopes of all matching grants are collected, not
    // just the first one's.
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
    // The handler receives the call by move. If it declines, the handoff carries the call back, so
    // the reply can still be rejected below; having no handler counts as declining.
    auto handoff = m_handler ? m_handler(std::move(call)) : Handoff::decline(std::move(call));
    if (handoff.was_taken())
      return;
    CommandCall& declined = *handoff.declined;
    std::string text = not_found_text(declined.name);
    std::move(declined.reply).reject(std::move(text));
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
    // The grants must be attached before the call is moved into invoke.
    call.grants = std::move(admission.grants);
    plugin->invoke(app, admission.command, std::move(call));
    return;
  }
  }
}

} // namespace shell
