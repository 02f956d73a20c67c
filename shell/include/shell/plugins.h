#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/app.h"
#include "shell/plugin.h"

namespace shell::plugins {

// Called in the running instance when the program is started again.
using SecondInstanceCallback =
    std::function<void(App&, std::vector<std::string> arguments, std::filesystem::path cwd)>;

std::unique_ptr<Plugin> single_instance(SecondInstanceCallback callback);
std::unique_ptr<Plugin> sql();
std::unique_ptr<Plugin> updater();
std::unique_ptr<Plugin> process();
std::unique_ptr<Plugin> dialog();
std::unique_ptr<Plugin> fs();
std::unique_ptr<Plugin> opener();

// The shell's own plug-ins, which every application has.
std::unique_ptr<Plugin> path();
std::unique_ptr<Plugin> event();
std::unique_ptr<Plugin> window();
std::unique_ptr<Plugin> webview();
std::unique_ptr<Plugin> app();
// All of them, in the order the shell registers them before the application's.
std::vector<std::unique_ptr<Plugin>> core();

} // namespace shell::plugins
