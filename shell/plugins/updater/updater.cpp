#include "shell/plugins.h"

namespace shell::plugins {

std::unique_ptr<Plugin> updater() {
  return std::make_unique<PluginWithoutCommands>("updater");
}

} // namespace shell::plugins
