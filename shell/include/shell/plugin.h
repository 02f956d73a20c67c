#pragma once

#include <span>
#include <string_view>

#include "shell/app.h"
#include "shell/command.h"
#include "shell/result.h"

namespace shell {

// A platform plug-in: its commands are called as "plugin:<name>|<command>".
class Plugin {
public:
  virtual ~Plugin() = default;
  [[nodiscard]] virtual std::string_view name() const = 0;
  // Runs while the application is built, in registration order; the first
  // failure stops the build.
  virtual Result<void> initialize(App& /*app*/) { return {}; }
  [[nodiscard]] virtual bool has_command(std::string_view command) const = 0;
  // One admitted call, on the main thread; slow work belongs on the runtime.
  virtual void invoke(App& app, std::string_view command, CommandCall call) = 0;
  // Script run in the app's top frame at document start, if any.
  [[nodiscard]] virtual std::string_view page_script() const { return {}; }
};

// A command answered on the main thread by a plain function.
struct FunctionCommand {
  std::string_view name;
  Result<nlohmann::json> (*run)(App&, const CommandCall&);
};

// A plug-in whose commands are quick functions, answered on the main thread.
class FunctionTablePlugin : public Plugin {
public:
  FunctionTablePlugin(std::string_view name, std::span<const FunctionCommand> commands)
      : m_name(name), m_commands(commands) {}
  [[nodiscard]] std::string_view name() const override { return m_name; }
  [[nodiscard]] bool has_command(std::string_view command) const override {
    return find(command) != nullptr;
  }
  void invoke(App& app, std::string_view command, CommandCall call) override {
    const FunctionCommand* found = find(command);
    if (!found) {
      std::string text = "Command " + call.name + " not found";
      std::move(call.reply).reject(std::move(text));
      return;
    }
    std::move(call.reply).settle(found->run(app, call));
  }

private:
  [[nodiscard]] const FunctionCommand* find(std::string_view command) const {
    for (const auto& entry : m_commands) {
      if (entry.name == command)
        return &entry;
    }
    return nullptr;
  }

  std::string_view m_name;
  std::span<const FunctionCommand> m_commands;
};

// A plug-in that only takes part in start-up and offers no commands yet.
class PluginWithoutCommands : public Plugin {
public:
  explicit PluginWithoutCommands(std::string_view name) : m_name(name) {}
  [[nodiscard]] std::string_view name() const override { return m_name; }
  [[nodiscard]] bool has_command(std::string_view /*command*/) const override { return false; }
  void invoke(App& /*app*/, std::string_view /*command*/, CommandCall call) override {
    std::string text = "Command " + call.name + " not found";
    std::move(call.reply).reject(std::move(text));
  }

private:
  std::string_view m_name;
};

} // namespace shell
