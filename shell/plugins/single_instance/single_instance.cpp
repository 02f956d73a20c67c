#include "shell/plugins.h"

namespace shell::plugins {

namespace {

class SingleInstancePlugin final : public PluginWithoutCommands {
public:
  explicit SingleInstancePlugin(SecondInstanceCallback callback)
      : PluginWithoutCommands("single-instance"), m_callback(std::move(callback)) {}

private:
  SecondInstanceCallback m_callback;
};

} // namespace

std::unique_ptr<Plugin> single_instance(SecondInstanceCallback callback) {
  return std::make_unique<SingleInstancePlugin>(std::move(callback));
}

} // namespace shell::plugins
