#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"

// Path texts with POSIX rules: "/" separates, nothing touches the disk.
namespace shell::path_ops {

std::string normalize(std::string_view path);
// Concatenates the non-empty parts, then normalizes; an absolute part does
// not discard the ones before it.
std::string join(const std::vector<std::string>& parts);
// From the right, up to the first absolute part; relative results are taken
// against `cwd`.
std::string resolve(const std::vector<std::string>& parts, std::string_view cwd);
std::string dirname(std::string_view path);
// The last component; `ext` is cut off its end unless it is all of it.
std::string basename(std::string_view path, std::string_view ext = {});
// The extension without its dot; "" when there is none (".bashrc").
std::string extname(std::string_view path);
bool is_absolute(std::string_view path);

enum class BaseDirectory : std::uint8_t {
  Audio = 1,
  Cache,
  Config,
  Data,
  LocalData,
  Document,
  Download,
  Picture,
  Public,
  Video,
  Resource,
  Temp,
  AppConfig,
  AppData,
  AppLocalData,
  AppCache,
  AppLog,
  Desktop,
  Executable,
  Font,
  Home,
  Runtime,
  Template,
};

// By its number or its name ("AppData").
std::optional<BaseDirectory> base_directory_from(std::string_view name);
std::optional<BaseDirectory> base_directory_from(std::int64_t number);
std::string_view base_directory_name(BaseDirectory directory);

// The user's folders as the XDG base-directory and user-dirs files name them.
struct Folders {
  std::string home;
  std::string config_home;
  std::string data_home;
  std::string cache_home;
  std::string bin_home;
  std::optional<std::string> runtime_dir;
  std::string temp_dir;
  std::string executable_dir;
  std::string identifier;
  // Keyed "DESKTOP", "DOWNLOAD", ... as in user-dirs.dirs.
  std::map<std::string, std::string, std::less<>> user_dirs;
};

using Variable = std::function<std::optional<std::string>(const char* name)>;

// `home` is the fallback when HOME is unset. The user dirs are left empty:
// they come from parse_user_dirs on $XDG_CONFIG_HOME/user-dirs.dirs.
Folders folders_from(const Variable& variable, std::string home, std::string executable_dir,
                     std::string identifier);
std::map<std::string, std::string, std::less<>> parse_user_dirs(std::string_view text,
                                                                std::string_view home);

Result<std::string> resolve_base_directory(BaseDirectory directory, const Folders& folders);

} // namespace shell::path_ops
