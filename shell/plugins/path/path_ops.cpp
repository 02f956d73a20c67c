/*
 * Path arithmetic on plain strings with "/" as separator, and the lookup of well-known folders.
 * Nothing here touches the disk: environment values come in through a callback and the user-dirs
 * file as text. folders_from builds a Folders value, the caller may add the result of
 * parse_user_dirs to it, and resolve_base_directory then reads from it. The text functions mostly
 * end in normalize, so their results share one form without doubled slashes or a trailing one.
 */
#include "path_ops.h"

#include <array>
#include <fmt/format.h>
#include <utility>

namespace shell::path_ops {

namespace {

// Stops at one character so that "/" and "///" both end as "/" rather than as an empty string.
std::string_view without_trailing_slashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/')
    path.remove_suffix(1);
  return path;
}

// Serves the lookups in both directions. Its size is also the upper limit for numbers in
// base_directory_from, so an enumerator added without a row here would be refused by number as
// well as by name.
constexpr std::array<std::pair<BaseDirectory, std::string_view>, 23> k_names = {{
    {BaseDirectory::Audio, "Audio"},
    {BaseDirectory::Cache, "Cache"},
    {BaseDirectory::Config, "Config"},
    {BaseDirectory::Data, "Data"},
    {BaseDirectory::LocalData, "LocalData"},
    {BaseDirectory::Document, "Document"},
    {BaseDirectory::Download, "Download"},
    {BaseDirectory::Picture, "Picture"},
    {BaseDirectory::Public, "Public"},
    {BaseDirectory::Video, "Video"},
    {BaseDirectory::Resource, "Resource"},
    {BaseDirectory::Temp, "Temp"},
    {BaseDirectory::AppConfig, "AppConfig"},
    {BaseDirectory::AppData, "AppData"},
    {BaseDirectory::AppLocalData, "AppLocalData"},
    {BaseDirectory::AppCache, "AppCache"},
    {BaseDirectory::AppLog, "AppLog"},
    {BaseDirectory::Desktop, "Desktop"},
    {BaseDirectory::Executable, "Executable"},
    {BaseDirectory::Font, "Font"},
    {BaseDirectory::Home, "Home"},
    {BaseDirectory::Runtime, "Runtime"},
    {BaseDirectory::Template, "Template"},
}};

// XDG base directories count only when absolute.
std::string base_or(const Variable& variable, const char* name, std::string fallback) {
  // An empty or relative value counts as unset: XDG_CONFIG_HOME=cfg yields the fallback. An
  // accepted value is returned unchanged, not normalised.
  auto value = variable(name);
  if (value && !value->empty() && value->front() == '/')
    return *value;
  return fallback;
}

Result<std::string> user_dir(const Folders& folders, std::string_view key,
                             BaseDirectory directory) {
  // The key is the middle of the variable name, such as MUSIC for XDG_MUSIC_DIR, just as
  // parse_user_dirs stores it.
  if (auto found = folders.user_dirs.find(key); found != folders.user_dirs.end())
    return found->second;
  // Only the desktop has a fallback that every desktop agrees on.
  if (directory == BaseDirectory::Desktop)
    return join({folders.home, "Desktop"});
  return make_error(fmt::format("Couldn't resolve the {} folder: XDG_{}_DIR is not set in {}",
                                base_directory_name(directory), key,
                                join({folders.config_home, "user-dirs.dirs"})));
}

std::string in_app(const std::string& base, const Folders& folders) {
  return join({base, folders.identifier});
}

} // namespace

// Folds a path by text alone, without following links: "/a/./b/../c" gives "/a/c", and "a/.."
// gives ".".
std::string normalize(std::string_view path) {
  if (path.empty())
    return ".";
  const bool absolute = path.front() == '/';
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // The bound includes size() so that a trailing slash yields one last empty part, which is
  // skipped; substr at exactly size() is still valid.
  while (start <= path.size()) {
    auto slash = path.find('/', start);
    auto part = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (part == "..") {
      // A ".." removes the part before it, unless that is itself a kept "..". With nothing to
      // remove, a relative path keeps it, so "../../a" is unchanged, while an absolute one drops
      // it, so "/../a" becomes "/a".
      if (!parts.empty() && parts.back() != "..")
        parts.pop_back();
      else if (!absolute)
        parts.push_back(part);
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    if (slash == std::string_view::npos)
      break;
    start = slash + 1;
  }
  std::string result = absolute ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0)
      result += '/';
    result += parts[i];
  }
  // An absolute path holds at least "/", so only a relative path that folded away ends up empty.
  if (result.empty())
    return ".";
  return result;
}

// Later absolute parts do not restart the path, unlike in resolve: "a" and "/b" give "a/b". Empty
// parts are skipped, so an empty first part cannot turn a relative path into an absolute one, and
// no parts at all give ".".
std::string join(const std::vector<std::string>& parts) {
  std::string joined;
  for (const auto& part : parts) {
    if (part.empty())
      continue;
    if (!joined.empty())
      joined += '/';
    joined += part;
  }
  return normalize(joined);
}

// With the folder "/w", the parts "x" and "../y" give "/w/y", while "x", "/b" and "c" give "/b/c".
std::string resolve(const std::vector<std::string>& parts, std::string_view cwd) {
  // The last absolute part starts the result; without one, the folder does.
  std::size_t first = 0;
  std::string resolved(cwd);
  // Searches backwards, so the first hit is the last absolute part. The decrement inside the
  // condition lets the unsigned index stop at 0 without wrapping.
  for (std::size_t i = parts.size(); i-- > 0;) {
    if (is_absolute(parts[i])) {
      first = i;
      // Drops the working folder; the loop below then starts with the absolute part itself, and
      // earlier parts are ignored.
      resolved.clear();
      break;
    }
  }
  for (std::size_t i = first; i < parts.size(); ++i) {
    if (parts[i].empty())
      continue;
    if (!resolved.empty())
      resolved += '/';
    resolved += parts[i];
  }
  return normalize(resolved);
}

// "/a/b/" gives "/a", "/a" gives "/", and a bare name gives ".".
std::string dirname(std::string_view path) {
  if (path.empty())
    return ".";
  path = without_trailing_slashes(path);
  if (path == "/")
    return "/";
  auto slash = path.rfind('/');
  if (slash == std::string_view::npos)
    return ".";
  // A slash at index 0 is the root and must be kept, hence the length of 1. The second trim
  // handles doubled slashes: "a//b" is cut to "a/" and then to "a".
  path = without_trailing_slashes(path.substr(0, slash == 0 ? 1 : slash));
  return std::string(path);
}

std::string basename(std::string_view path, std::string_view ext) {
  if (path.empty())
    return "";
  path = without_trailing_slashes(path);
  if (path == "/")
    return "/";
  // Without a slash rfind returns npos, and adding 1 wraps to 0, which takes the whole path.
  auto name = path.substr(path.rfind('/') + 1);
  // A name equal to the suffix is kept, so ".txt" with the suffix ".txt" does not become empty,
  // while "a.txt" becomes "a".
  if (!ext.empty() && name != ext && name.ends_with(ext))
    name.remove_suffix(ext.size());
  return std::string(name);
}

std::string extname(std::string_view path) {
  auto name = basename(path);
  // The extension comes back without its dot: "a.tar.gz" gives "gz". A dot in front marks a hidden
  // file, so ".bashrc" has none; ".." needs its own test because its last dot is at index 1.
  auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0 || name == "..")
    return "";
  return name.substr(dot + 1);
}

bool is_absolute(std::string_view path) {
  return !path.empty() && path.front() == '/';
}

std::optional<BaseDirectory> base_directory_from(std::string_view name) {
  for (const auto& [directory, text] : k_names) {
    if (text == name)
      return directory;
  }
  return std::nullopt;
}

std::optional<BaseDirectory> base_directory_from(std::int64_t number) {
  // The cast below does no checking of its own, so this range test keeps out numbers that belong
  // to no enumerator. It relies on the enumerators running from 1 to the table size without gaps.
  if (number < 1 || number > static_cast<std::int64_t>(k_names.size()))
    return std::nullopt;
  return static_cast<BaseDirectory>(number);
}

std::string_view base_directory_name(BaseDirectory directory) {
  for (const auto& [candidate, text] : k_names) {
    if (candidate == directory)
      return text;
  }
  return "unknown";
}

// Reads the shell-style lines of user-dirs.dirs. With the home "/home/u",
// XDG_MUSIC_DIR="$HOME/Music" is stored as MUSIC with the value "/home/u/Music". Lines that do not
// fit are skipped, and a repeated key takes the last value.
std::map<std::string, std::string, std::less<>> parse_user_dirs(std::string_view text,
                                                                std::string_view home) {
  std::map<std::string, std::string, std::less<>> dirs;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    auto line = text.substr(start, end == std::string_view::npos ? end : end - start);
    // Advanced before the line is examined, so each continue below moves on to the next line
    // instead of looping on this one.
    start = end == std::string_view::npos ? text.size() : end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
      line.remove_prefix(1);
    if (line.empty() || line.front() == '#' || !line.starts_with("XDG_"))
      continue;
    auto equals = line.find('=');
    if (equals == std::string_view::npos)
      continue;
    // The line starts with "XDG_", so "=" is at index 4 or later and the subtraction cannot wrap.
    auto key = line.substr(4, equals - 4);
    if (!key.ends_with("_DIR"))
      continue;
    key.remove_suffix(4);
    auto value = line.substr(equals + 1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
      value.remove_suffix(1);
    // The length test comes first because a lone quote is both the first and the last character,
    // and removing two characters from it would wrap.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
      continue;
    value = value.substr(1, value.size() - 2);
    // The file allows only "$HOME/..." and absolute paths.
    std::string resolved;
    if (value == "$HOME")
      resolved = std::string(home);
    else if (value.starts_with("$HOME/"))
      resolved = join({std::string(home), std::string(value.substr(6))});
    else if (value.starts_with("/"))
      resolved = normalize(value);
    else
      continue;
    dirs[std::string(key)] = std::move(resolved);
  }
  return dirs;
}

// Fills in everything except user_dirs, which the caller adds once config_home is known.
Folders folders_from(const Variable& variable, std::string home, std::string executable_dir,
                     std::string identifier) {
  Folders folders;
  // A non-empty HOME overrides the home folder passed in. This comes first because the fallbacks
  // below are built from it.
  if (auto from_env = variable("HOME"); from_env && !from_env->empty())
    home = *from_env;
  folders.home = normalize(home);
  folders.config_home = base_or(variable, "XDG_CONFIG_HOME", join({folders.home, ".config"}));
  folders.data_home = base_or(variable, "XDG_DATA_HOME", join({folders.home, ".local/share"}));
  folders.cache_home = base_or(variable, "XDG_CACHE_HOME", join({folders.home, ".cache"}));
  folders.bin_home = base_or(variable, "XDG_BIN_HOME", join({folders.home, ".local/bin"}));
  // XDG_RUNTIME_DIR has no fallback: when it is unset or relative, runtime_dir stays empty and
  // resolve_base_directory reports an error for Runtime.
  if (auto runtime = base_or(variable, "XDG_RUNTIME_DIR", ""); !runtime.empty())
    folders.runtime_dir = runtime;
  folders.temp_dir = base_or(variable, "TMPDIR", "/tmp");
  folders.executable_dir = std::move(executable_dir);
  folders.identifier = std::move(identifier);
  return folders;
}

Result<std::string> resolve_base_directory(BaseDirectory directory, const Folders& folders) {
  // There is no default case, so compilers that check enum switches can point out a missing
  // enumerator. The error after the switch catches values outside the enumeration.
  switch (directory) {
  // The names in user-dirs.dirs differ from the enumerators: Audio is MUSIC there and Public is
  // PUBLICSHARE.
  case BaseDirectory::Audio:
    return user_dir(folders, "MUSIC", directory);
  case BaseDirectory::Cache:
    return folders.cache_home;
  case BaseDirectory::Config:
    return folders.config_home;
  case BaseDirectory::Data:
  case BaseDirectory::LocalData:
    return folders.data_home;
  case BaseDirectory::Document:
    return user_dir(folders, "DOCUMENTS", directory);
  case BaseDirectory::Download:
    return user_dir(folders, "DOWNLOAD", directory);
  case BaseDirectory::Picture:
    return user_dir(folders, "PICTURES", directory);
  case BaseDirectory::Public:
    return user_dir(folders, "PUBLICSHARE", directory);
  case BaseDirectory::Video:
    return user_dir(folders, "VIDEOS", directory);
  case BaseDirectory::Resource:
    return folders.executable_dir;
  case BaseDirectory::Temp:
    return folders.temp_dir;
  case BaseDirectory::AppConfig:
    return in_app(folders.config_home, folders);
  case BaseDirectory::AppData:
  case BaseDirectory::AppLocalData:
    return in_app(folders.data_home, folders);
  case BaseDirectory::AppCache:
    return in_app(folders.cache_home, folders);
  case BaseDirectory::AppLog:
    // Logs sit in a subfolder of the application's data folder, so with the data home "/d" and the
    // identifier "app" they go to "/d/app/logs".
    return join({folders.data_home, folders.identifier, "logs"});
  case BaseDirectory::Desktop:
    return user_dir(folders, "DESKTOP", directory);
  case BaseDirectory::Executable:
    return folders.bin_home;
  case BaseDirectory::Font:
    return join({folders.data_home, "fonts"});
  case BaseDirectory::Home:
    return folders.home;
  case BaseDirectory::Runtime:
    if (!folders.runtime_dir)
      return make_error("Couldn't resolve the Runtime folder: XDG_RUNTIME_DIR is not set");
    return *folders.runtime_dir;
  case BaseDirectory::Template:
    return user_dir(folders, "TEMPLATES", directory);
  }
  return make_error("Couldn't resolve an unknown folder");
}

} // namespace shell::path_ops
