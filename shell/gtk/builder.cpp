/*
 * Collects what an application needs to start and turns it into a running shell. The setters store
 * their argument and return the builder for chaining; build then opens the display, joins the
 * plug-ins and moves everything into a new GtkShell, which uses the builder up. Launch options
 * come from the process's own arguments unless the application sets others.
 */
#include <fmt/format.h>

#include "gtk_shell.h"
#include "shell/builder.h"
#include "shell/plugins.h"
#include "shell/process.h"

namespace shell {

Builder Builder::make_default() {
  Builder builder;
  builder.m_options = launch_options_of_this_process();
  return builder;
}

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
  m_plugins.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::invoke_handler(InvokeHandler handler) {
  m_invoke_handler = std::move(handler);
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  m_setup = std::move(hook);
  return *this;
}

Builder& Builder::options(LaunchOptions options) {
  m_options = options;
  return *this;
}

Result<std::unique_ptr<RunningApp>> Builder::build(AppContext context) && {
  // Reports a missing display as an error, where gtk_init would end the process.
  if (!gtk_init_check(nullptr, nullptr))
    return make_error("cannot open the display");
  // The shell's own plug-ins come first, then the application's in order.
  auto plugins = plugins::core();
  for (auto& plugin : m_plugins)
    plugins.push_back(std::move(plugin));
  m_plugins.clear();
  auto app =
      std::make_unique<gtk::GtkShell>(std::move(context), std::move(plugins),
                                      std::move(m_invoke_handler), std::move(m_setup), m_options);
  SHELL_TRY(app->initialize_plugins());
  return std::unique_ptr<RunningApp>(std::move(app));
}

LaunchOptions launch_options_from_arguments(const std::vector<std::string>& arguments) {
  LaunchOptions options;
  for (const auto& argument : arguments) {
    if (argument == "--automation")
      options.automation = true;
  }
  return options;
}

LaunchOptions launch_options_of_this_process() {
  auto arguments = this_process_arguments();
  // The first entry is not an option. Erasing from an empty vector would be undefined, hence the
  // check.
  if (!arguments.empty())
    arguments.erase(arguments.begin());
  return launch_options_from_arguments(arguments);
}

} // namespace shell
