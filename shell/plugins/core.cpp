/*
 * Collects the shell's own plug-ins into one list, calling each factory once and giving the caller
 * ownership.
 */
#include "shell/plugins.h"

namespace shell::plugins {

std::vector<std::unique_ptr<Plugin>> core() {
  std::vector<std::unique_ptr<Plugin>> plugins;
  plugins.push_back(path());
  plugins.push_back(event());
  plugins.push_back(window());
  plugins.push_back(webview());
  plugins.push_back(app());
  return plugins;
}

} // namespace shell::plugins
