/*
 * Offers the updater's commands to pages and checks its configuration, but performs no update.
 * initialize walks the `updater` section of the plugin configuration and returns an error at the
 * first part that is missing or of the wrong kind. invoke rejects every call: with one message for
 * the commands has_command knows, with another for the rest.
 */
#include "shell/plugins.h"

namespace shell::plugins {

namespace {

constexpr std::string_view k_unavailable = "Updates are not available in this build";

// Holds the release feed and key of the manifest; this build never contacts
// the feed, so every command answers that updates are not available.
class UpdaterPlugin final : public Plugin {
public:
  [[nodiscard]] std::string_view name() const override { return "updater"; }
  [[nodiscard]] bool has_command(std::string_view command) const override {
    return command == "check" || command == "download" || command == "download_and_install" ||
           command == "install";
  }

  Result<void> initialize(App& app) override {
    const auto& plugins = app.context().config.plugins;
    auto config = plugins.find("updater");
    if (config == plugins.end() || !config->second.is_object())
      return make_error("the updater has no configuration");
    auto endpoints = config->second.find("endpoints");
    if (endpoints == config->second.end() || !endpoints->is_array())
      return make_error("the updater's `endpoints` is not a list");
    // Only the type is checked: an empty list passes, and an address is stored as it is written.
    // Addresses ahead of a bad entry are already in m_endpoints when the error returns.
    for (const auto& endpoint : *endpoints) {
      if (!endpoint.is_string())
        return make_error("the updater's `endpoints` holds something other than an address");
      m_endpoints.push_back(endpoint.get<std::string>());
    }
    auto pubkey = config->second.find("pubkey");
    if (pubkey == config->second.end() || !pubkey->is_string())
      return make_error("the updater's `pubkey` is not a text");
    m_pubkey = pubkey->get<std::string>();
    return {};
  }

  void invoke(App& /*app*/, std::string_view command, CommandCall call) override {
    // Tested again here so that an unknown name gets its own message instead of the one about this
    // build.
    if (!has_command(command)) {
      std::string text = "Command " + call.name + " not found";
      std::move(call.reply).reject(std::move(text));
      return;
    }
    std::move(call.reply).reject(std::string(k_unavailable));
  }

private:
  std::vector<std::string> m_endpoints;
  std::string m_pubkey;
};

} // namespace

std::unique_ptr<Plugin> updater() {
  return std::make_unique<UpdaterPlugin>();
}

} // namespace shell::plugins
