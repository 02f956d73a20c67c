/*
 * Makes a second start of the app pass its arguments and working directory to the running one and
 * exit. The first instance keeps its claim as long as the plug-in lives, and its guard thread
 * sends each hand-over through post_to_main to the callback.
 */
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "guard.h"
#include "shell/plugins.h"
#include "shell/process.h"

namespace shell::plugins {

namespace {

using instance_guard::HandOver;

// This process's working directory and command line, as a second launch
// hands them over.
HandOver this_launch() {
  HandOver launch;
  std::error_code error;
  auto cwd = std::filesystem::current_path(error);
  // An unreadable working directory is handed over as an empty text, so the launch still reaches
  // the running instance.
  if (!error)
    launch.cwd = cwd.string();
  launch.arguments = this_process_arguments();
  return launch;
}

class SingleInstancePlugin final : public PluginWithoutCommands {
public:
  explicit SingleInstancePlugin(SecondInstanceCallback callback)
      : PluginWithoutCommands("single-instance"), m_callback(std::move(callback)) {}

  // Runs before every other plug-in: a second launch hands over and ends here.
  Result<void> initialize(App& app) override {
    const std::string& identifier = app.context().config.identity.identifier;
    SHELL_TRY_ASSIGN(
        auto folder,
        instance_guard::lock_folder(identifier, std::getenv("XDG_RUNTIME_DIR"), "/tmp", geteuid()));
    auto on_hand_over = [this, &app](HandOver hand_over) {
      app.post_to_main([this, &app, hand_over = std::move(hand_over)]() mutable {
        m_callback(app, std::move(hand_over.arguments), std::move(hand_over.cwd));
      });
    };
    SHELL_TRY_ASSIGN(auto claim, instance_guard::claim(folder, identifier, on_hand_over));
    if (claim.primary) {
      m_primary = std::move(claim.primary);
      return {};
    }
    SHELL_TRY(instance_guard::hand_over_to_primary(folder, identifier, this_launch()));
    // Reached only after the acknowledgement; a failed hand-over returns its error instead.
    app.exit(0);
    return {};
  }

private:
  SecondInstanceCallback m_callback;
  // Declared after m_callback and so destroyed before it: this joins the guard thread, whose
  // handler captures the plug-in.
  std::unique_ptr<instance_guard::Primary> m_primary;
};

} // namespace

std::unique_ptr<Plugin> single_instance(SecondInstanceCallback callback) {
  return std::make_unique<SingleInstancePlugin>(std::move(callback));
}

} // namespace shell::plugins
