#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/app.h"
#include "shell/command.h"
#include "shell/context.h"
#include "shell/plugin.h"
#include "shell/result.h"

namespace shell {

// What the application's handler did with a call: took it over, or handed it
// back unanswered because it does not know the command.
struct [[nodiscard]] Handoff {
  std::optional<CommandCall> declined;

  static Handoff taken() { return {}; }
  static Handoff decline(CommandCall call) { return {std::move(call)}; }
  [[nodiscard]] bool was_taken() const noexcept { return !declined; }
};

// Receives every call of one of the application's own commands; the shell
// answers the page for each call handed back.
using InvokeHandler = std::function<Handoff(CommandCall)>;
using SetupHook = std::function<Result<void>(App&)>;

struct LaunchOptions {
  // Lets WebKitWebDriver drive the window.
  bool automation = false;
};

class RunningApp {
public:
  virtual ~RunningApp() = default;
  // Runs the event loop until the window closes; returns the exit status.
  virtual int run() = 0;
};

class Builder {
public:
  static Builder make_default();

  Builder& plugin(std::unique_ptr<Plugin> plugin);
  Builder& invoke_handler(InvokeHandler handler);
  Builder& setup(SetupHook hook);
  Builder& options(LaunchOptions options);

  // Registers the shell's own plug-ins, then initialises the registered ones
  // in order, stopping at the first failure.
  Result<std::unique_ptr<RunningApp>> build(AppContext context) &&;

private:
  std::vector<std::unique_ptr<Plugin>> m_plugins;
  InvokeHandler m_invoke_handler;
  SetupHook m_setup;
  LaunchOptions m_options;
};

// The options named on this process's own command line ("--automation").
LaunchOptions launch_options_from_arguments(const std::vector<std::string>& arguments);
LaunchOptions launch_options_of_this_process();

} // namespace shell
