#include "shell/plugins.h"

namespace shell::plugins {

std::unique_ptr<Plugin> process() {
  return std::make_unique<PluginWithoutCommands>("process");
}

} // namespace shell::plugins
