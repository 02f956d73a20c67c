#include "shell/plugins.h"

namespace shell::plugins {

std::unique_ptr<Plugin> sql() {
  return std::make_unique<PluginWithoutCommands>("sql");
}

} // namespace shell::plugins
