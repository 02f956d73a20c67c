#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace shell {

enum class ExecutionContext : std::uint8_t { Local, Remote };

struct Grant {
  ExecutionContext context = ExecutionContext::Local;
  std::vector<std::string> windows;  // glob patterns over window labels
  std::vector<std::string> webviews; // glob patterns over web-view labels
  std::optional<std::uint32_t> scope_id;
};

struct Scope {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
};

// The resolved table of what the pages may call.
struct CapabilityTable {
  std::map<std::string, std::vector<Grant>, std::less<>> allowed_commands;
  std::map<std::string, std::vector<Grant>, std::less<>> denied_commands;
  std::map<std::uint32_t, Scope> command_scopes;
  std::map<std::string, Scope, std::less<>> global_scopes;
  bool has_app_permissions = false;
};

// The scopes a plug-in command receives from its matching grants.
struct MatchedGrants {
  std::vector<Scope> command_scopes;
  std::optional<Scope> global_scope;
};

} // namespace shell
