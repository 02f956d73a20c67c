#include "shell/plugins.h"

namespace shell::plugins {

std::unique_ptr<Plugin> dialog() {
  return std::make_unique<PluginWithoutCommands>("dialog");
}

} // namespace shell::plugins
