#include "shell/plugins.h"

namespace shell::plugins {

std::unique_ptr<Plugin> opener() {
  return std::make_unique<PluginWithoutCommands>("opener");
}

} // namespace shell::plugins
