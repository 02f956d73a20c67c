#include <array>

#include "shell/runtime.h"
#include "tevarion/host.h"

namespace tevarion {

namespace {

// The application's own commands; no two share a length. Each joins as it is
// built.
constexpr std::array<CommandEntry, 0> k_commands{};

} // namespace

const CommandEntry* match_command(std::span<const CommandEntry> table, std::string_view name) {
  for (const auto& entry : table) {
    if (entry.name.size() != name.size())
      continue;
    return entry.name == name ? &entry : nullptr;
  }
  return nullptr;
}

bool dispatch_with(std::span<const CommandEntry> table, shell::CommandCall&& call) {
  const CommandEntry* entry = match_command(table, call.name);
  if (!entry)
    return false;
  if (entry->receives == CommandEntry::Receives::ReplyOnly) {
    call.args_json.clear();
    call.parsed_args.reset();
    call.headers.clear();
    call.grants = {};
  }
  shell::runtime::spawn(
      [task = entry->task, call = std::move(call)]() mutable { task(std::move(call)); });
  return true;
}

bool dispatch_command(shell::CommandCall&& call) {
  return dispatch_with(k_commands, std::move(call));
}

} // namespace tevarion
