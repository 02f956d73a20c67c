#include <array>

#include "serial_worker.h"
#include "shell/runtime.h"
#include "tevarion/credentials.h"
#include "tevarion/google_auth.h"
#include "tevarion/host.h"
#include "tevarion/http_proxy.h"
#include "tevarion/ollama_proxy.h"

namespace tevarion {

namespace {

// The application's own commands.
constexpr std::array k_commands{
    CommandEntry{"ollama_get", ollama_get},
    CommandEntry{"ollama_post", ollama_post},
    CommandEntry{"google_sign_in", google_sign_in, CommandEntry::Receives::ReplyOnly},
    CommandEntry{"native_http_request", native_http_request},
    CommandEntry{"native_binary_upload", native_binary_upload},
    CommandEntry{"native_multipart_upload", native_multipart_upload},
    CommandEntry{"credential_read", credential_read, CommandEntry::Receives::WholeCall,
                 CommandEntry::Runs::Serially},
    CommandEntry{"credential_write", credential_write, CommandEntry::Receives::WholeCall,
                 CommandEntry::Runs::Serially},
    CommandEntry{"credential_delete", credential_delete, CommandEntry::Receives::WholeCall,
                 CommandEntry::Runs::Serially},
};

constexpr bool names_distinct(std::span<const CommandEntry> table) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    for (std::size_t j = i + 1; j < table.size(); ++j) {
      if (table[i].name == table[j].name)
        return false;
    }
  }
  return true;
}
// A second entry of the same name could never be reached.
static_assert(names_distinct(k_commands));

} // namespace

const CommandEntry* match_command(std::span<const CommandEntry> table, std::string_view name) {
  for (const auto& entry : table) {
    // The length decides most mismatches; equal lengths still compare bytes,
    // so names that share a length are all reachable.
    if (entry.name.size() == name.size() && entry.name == name)
      return &entry;
  }
  return nullptr;
}

shell::Handoff dispatch_with(std::span<const CommandEntry> table, shell::CommandCall call) {
  const CommandEntry* entry = match_command(table, call.name);
  if (!entry)
    return shell::Handoff::decline(std::move(call));
  if (entry->receives == CommandEntry::Receives::ReplyOnly) {
    call.args_json.clear();
    call.parsed_args.reset();
    call.headers.clear();
    call.grants = {};
  }
  auto run = [task = entry->task, call = std::move(call)]() mutable { task(std::move(call)); };
  // Queued here, on the caller's thread, so serial tasks keep the calls' order.
  if (entry->runs == CommandEntry::Runs::Serially)
    post_serial(std::move(run));
  else
    shell::runtime::spawn(std::move(run));
  return shell::Handoff::taken();
}

shell::Handoff dispatch_command(shell::CommandCall call) {
  return dispatch_with(k_commands, std::move(call));
}

} // namespace tevarion
