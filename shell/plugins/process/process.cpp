#include <linux/close_range.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "shell/plugins.h"
#include "shell/process.h"

namespace shell::plugins {

namespace {

std::atomic<bool> g_restart{false};
// This process's program and arguments, read on the main thread before the
// loop ends.
std::string g_program;
std::vector<std::string> g_arguments;

// The program's own path keeps its name in process lists; a program file
// replaced since the start (an upgrade) is reached through /proc instead.
std::string own_program() {
  std::error_code error;
  auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || access(program.c_str(), X_OK) != 0)
    return "/proc/self/exe";
  return program.string();
}

// Runs when the process ends after the event loop; replaces it with a fresh
// copy of the same program, arguments and environment.
void restart_at_exit() noexcept {
  if (!g_restart.load())
    return;
  std::vector<char*> argv;
  argv.reserve(g_arguments.size() + 1);
  for (auto& argument : g_arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  // Descriptors left open would outlive the image, the single-instance lock
  // among them, and the new process would take itself for a second launch.
  close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  execv(g_program.c_str(), argv.data());
  std::fprintf(stderr, "tevarion: couldn't restart: %s\n", std::strerror(errno));
}

class ProcessPlugin final : public Plugin {
public:
  [[nodiscard]] std::string_view name() const override { return "process"; }
  [[nodiscard]] bool has_command(std::string_view command) const override {
    return command == "restart";
  }

  Result<void> initialize(App& /*app*/) override {
    static const bool registered = std::atexit(restart_at_exit) == 0;
    if (!registered)
      return make_error("Couldn't prepare restarting: no room for an exit handler");
    return {};
  }

  void invoke(App& app, std::string_view command, CommandCall call) override {
    if (command != "restart") {
      std::string text = "Command " + call.name + " not found";
      std::move(call.reply).reject(std::move(text));
      return;
    }
    g_program = own_program();
    g_arguments = this_process_arguments();
    if (g_arguments.empty()) {
      std::move(call.reply).reject("Couldn't restart: this process's arguments are unreadable");
      return;
    }
    g_restart = true;
    std::move(call.reply).resolve(nullptr);
    app.exit(0);
  }
};

} // namespace

std::unique_ptr<Plugin> process() {
  return std::make_unique<ProcessPlugin>();
}

} // namespace shell::plugins
