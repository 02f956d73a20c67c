#include "tevarion/host.h"

namespace tevarion {

// The second launch's arguments and folder carry nothing for this program;
// each step may fail on its own without stopping the next.
void on_second_instance(shell::App& app, const std::vector<std::string>& /*arguments*/,
                        const std::filesystem::path& /*cwd*/) {
  shell::Window* window = app.window("main");
  if (!window)
    return;
  (void)window->unminimize();
  (void)window->show();
  (void)window->set_focus();
}

} // namespace tevarion
