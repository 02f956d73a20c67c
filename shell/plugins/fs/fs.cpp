#include "shell/plugins.h"

namespace shell::plugins {

std::unique_ptr<Plugin> fs() {
  return std::make_unique<PluginWithoutCommands>("fs");
}

} // namespace shell::plugins
