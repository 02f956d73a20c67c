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

// The application's own commands; no two share a length.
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
  auto run = [task = entry->task, call = std::move(call)]() mutable { task(std::move(call)); };
  // Queued here, on the caller's thread, so serial tasks keep the calls' order.
  if (entry->runs == CommandEntry::Runs::Serially)
    post_serial(std::move(run));
  else
    shell::runtime::spawn(std::move(run));
  return true;
}

bool dispatch_command(shell::CommandCall&& call) {
  return dispatch_with(k_commands, std::move(call));
}

} // namespace tevarion
