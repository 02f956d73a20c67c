#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "shell/capability.h"
#include "shell/result.h"
#include "shell_fs/picked_paths.h"

namespace shell::fs {

struct AppFolders {
  std::filesystem::path config;
  std::filesystem::path data;
};

// The absolute, lexically normal path a call names: `path` as sent, joined to
// the base directory `options.baseDir` names ("AppConfig", "AppData",
// "AppLocalData" or their numbers 13, 14, 15) or, without one, absolute.
Result<std::filesystem::path> requested_path(std::string_view path, const nlohmann::json& options,
                                             const AppFolders& folders);

std::string not_allowed_text(const std::filesystem::path& path);

// A glob over a whole path: "**" any run, "*" a run without "/", "?" one
// character other than "/".
bool path_glob_match(std::string_view pattern, std::string_view path);

// Whether the table's scopes for the call (its command scopes and the
// plug-in's global scope) admit `path`: some allow entry matches and no deny
// entry does.
bool table_admits(const MatchedGrants& grants, std::string_view path);

// Whether an operation acts on a link at the end of the path or on its target.
enum class LastLink : std::uint8_t { Follow, Keep };

// The file-system plug-in's limit: the config and data folders, and what the
// user picked in a dialog, on top of the table's scopes.
class PathScope {
public:
  PathScope(AppFolders folders, std::shared_ptr<PickedPaths> picks);

  // The real path to act on (links followed), or the refusal naming `path`.
  Result<std::filesystem::path> admit(const std::filesystem::path& path,
                                      const MatchedGrants& grants, LastLink last_link) const;

  [[nodiscard]] const AppFolders& folders() const { return m_folders; }

private:
  AppFolders m_folders;
  std::shared_ptr<PickedPaths> m_picks;
};

} // namespace shell::fs
