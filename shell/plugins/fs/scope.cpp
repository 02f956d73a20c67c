/*
 * Turns the path argument of a file command into an absolute path and decides whether the command
 * may use it. requested_path does the text part: it applies the optional base directory and folds
 * dots and separators without looking at the disk. PathScope::admit then follows links and returns
 * the real path, which has to pass the grant patterns and also lie in an application folder or
 * among the picked paths. Callers should go on with the path that admit returns, since that is the
 * one tested against the folders and picks.
 */
#include "shell_fs/scope.h"

#include <cstdint>

#include <fmt/format.h>

#include "shell_fs/paths.h"

namespace shell::fs {

namespace {

namespace stdfs = std::filesystem;

// Compares the string or number itself: comparing the JSON value with a
// literal builds a JSON temporary, which GCC 12 misreads as out of bounds.
std::optional<stdfs::path> base_directory(const nlohmann::json& value, const AppFolders& folders) {
  if (value.is_string()) {
    const auto& name = value.get_ref<const std::string&>();
    if (name == "AppConfig")
      return folders.config;
    if (name == "AppData" || name == "AppLocalData")
      return folders.data;
  } else if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number == 13)
      return folders.config;
    if (number == 14 || number == 15)
      return folders.data;
  }
  // Other names, numbers and JSON types end here, and requested_path turns the empty result into
  // an error.
  return std::nullopt;
}

stdfs::path without_trailing_separator(stdfs::path path) {
  // A path that ends in a separator has no filename, so "/a/b/" becomes "/a/b". The root has none
  // either and must stay "/".
  if (!path.has_filename() && path != path.root_path())
    return path.parent_path();
  return path;
}

bool entry_matches(const nlohmann::json& entry, std::string_view path) {
  const nlohmann::json* pattern = &entry;
  // A grant entry is a pattern string or an object with the pattern under "path"; other shapes
  // match nothing.
  if (entry.is_object()) {
    auto it = entry.find("path");
    if (it == entry.end())
      return false;
    pattern = &*it;
  }
  return pattern->is_string() && path_glob_match(pattern->get_ref<const std::string&>(), path);
}

// Matches by recursion: a wildcard tries each length it could cover and asks whether the rest of
// the pattern fits what remains.
bool glob_from(std::string_view pattern, std::string_view path) {
  while (!pattern.empty()) {
    if (pattern.starts_with("**")) {
      pattern.remove_prefix(2);
      for (std::size_t skip = 0; skip <= path.size(); ++skip) {
        if (glob_from(pattern, path.substr(skip)))
          return true;
      }
      return false;
    }
    if (pattern.front() == '*') {
      pattern.remove_prefix(1);
      for (std::size_t skip = 0; skip <= path.size(); ++skip) {
        if (glob_from(pattern, path.substr(skip)))
          return true;
        if (skip < path.size() && path[skip] == '/')
          return false;
      }
      return false;
    }
    if (path.empty())
      return false;
    if (pattern.front() == '?' ? path.front() == '/' : pattern.front() != path.front())
      return false;
    pattern.remove_prefix(1);
    path.remove_prefix(1);
  }
  // The pattern has to cover the whole path, so "/a" does not match "/a/b".
  return path.empty();
}

// Links followed; none when it cannot be resolved (an empty root would admit
// everything).
std::optional<stdfs::path> resolved_root(const stdfs::path& root) {
  if (!root.is_absolute())
    return std::nullopt;
  std::error_code error;
  stdfs::path resolved = resolve_links(without_trailing_separator(root.lexically_normal()), error);
  if (error || resolved.empty())
    return std::nullopt;
  return resolved;
}

} // namespace

Result<stdfs::path> requested_path(std::string_view path, const nlohmann::json& options,
                                   const AppFolders& folders) {
  auto base = options.is_object() ? options.find("baseDir") : options.end();
  if (options.is_object() && base != options.end() && !base->is_null()) {
    auto folder = base_directory(*base, folders);
    if (!folder)
      return make_error(fmt::format("Unknown base directory {}", base->dump()));
    // With the folder "/d", "a/../b/" gives "/d/b". Leading ".." parts can climb out of the
    // folder, so the result says nothing about permission.
    return without_trailing_separator((*folder / stdfs::path(path)).lexically_normal());
  }
  stdfs::path absolute(path);
  if (!absolute.is_absolute())
    return make_error(fmt::format("Path {} is not absolute", path));
  return without_trailing_separator(absolute.lexically_normal());
}

std::string not_allowed_text(const stdfs::path& path) {
  return fmt::format("Access to {} is not allowed", path.string());
}

bool path_glob_match(std::string_view pattern, std::string_view path) {
  return glob_from(pattern, path);
}

// A matching deny entry in any scope wins over every allow entry, and no match at all means
// refusal.
bool table_admits(const MatchedGrants& grants, std::string_view path) {
  bool allowed = false;
  auto visit = [&](const Scope& scope) {
    for (const auto& entry : scope.deny) {
      if (entry_matches(entry, path))
        return false;
    }
    // A match does not end the walk, since a later scope may still deny the path.
    for (const auto& entry : scope.allow)
      allowed = allowed || entry_matches(entry, path);
    return true;
  };
  for (const auto& scope : grants.command_scopes) {
    if (!visit(scope))
      return false;
  }
  if (grants.global_scope && !visit(*grants.global_scope))
    return false;
  return allowed;
}

PathScope::PathScope(AppFolders folders, std::shared_ptr<PickedPaths> picks)
    : m_folders(std::move(folders)), m_picks(std::move(picks)) {}

Result<stdfs::path> PathScope::admit(const stdfs::path& path, const MatchedGrants& grants,
                                     LastLink last_link) const {
  // C file functions stop at a NUL, so a path holding one would be checked as one name and opened
  // as another.
  if (!path.is_absolute() || path.native().find('\0') != std::string::npos)
    return make_error(not_allowed_text(path));
  std::error_code error;
  stdfs::path real =
      last_link == LastLink::Keep ? resolve_parent_links(path, error) : resolve_links(path, error);
  if (error)
    return make_error(
        fmt::format("Couldn't follow the links in {}: {}", path.string(), os_text(error)));
  // Both spellings must pass: a link inside an allowed pattern can point outside it, and a denied
  // name can link to an allowed target.
  if (!table_admits(grants, path.native()) || !table_admits(grants, real.native()))
    return make_error(not_allowed_text(path));

  // The store of picks would otherwise let a page grant itself any path.
  auto store = m_picks ? resolved_root(m_picks->store_file()) : std::nullopt;
  // Comes before the folder test, which would accept the store if it lay in the config or data
  // folder.
  if (store && real == *store)
    return make_error(not_allowed_text(path));
  for (const auto* root : {&m_folders.config, &m_folders.data}) {
    auto resolved = resolved_root(*root);
    if (resolved && is_within(real, *resolved))
      return real;
  }
  // Without a store of picks, only the two application folders can admit a path.
  if (m_picks && m_picks->admits(real))
    return real;
  return make_error(not_allowed_text(path));
}

} // namespace shell::fs
