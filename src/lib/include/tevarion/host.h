#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/app.h"
#include "shell/builder.h"
#include "shell/command.h"

namespace tevarion {

// The executable's main routine.
int main_entry();

// Assembles and runs the application; returns only when the process ends.
void run();

// A host command's task: it owns the call and answers it exactly once.
using CommandTask = void (*)(shell::CommandCall call);

struct CommandEntry {
  enum class Receives : std::uint8_t { WholeCall, ReplyOnly };
  // Serial tasks run one at a time, in the order their calls arrived.
  enum class Runs : std::uint8_t { Concurrently, Serially };
  std::string_view name;
  CommandTask task;
  Receives receives = Receives::WholeCall;
  Runs runs = Runs::Concurrently;
};

// The entry whose name equals `name`: length first, then the bytes.
const CommandEntry* match_command(std::span<const CommandEntry> table, std::string_view name);

// Starts a detached task for a known command and returns at once; hands an
// unknown call back unanswered.
shell::Handoff dispatch_command(shell::CommandCall call);
shell::Handoff dispatch_with(std::span<const CommandEntry> table, shell::CommandCall call);

// The running instance's answer to a second launch.
void on_second_instance(shell::App& app, const std::vector<std::string>& arguments,
                        const std::filesystem::path& cwd);

} // namespace tevarion
