/*
 * Exposes the path functions of path_ops to pages as commands. Each command reads its arguments
 * from the call, does its work as text and returns JSON or an error through the shared function
 * table. Only the commands that depend on the machine gather more: resolve reads the working
 * directory, and resolve_directory asks the app or builds a set of folders from the environment,
 * the account and the user-dirs file.
 */
#include <unistd.h>

#include <array>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <system_error>

#include "path_ops.h"
#include "shell/plugins.h"

namespace shell::plugins {

namespace {

using Json = nlohmann::json;

// Supplies the home folder that folders_from uses when HOME is unset or empty.
std::string home_of_account() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when the system names no size, and 16384 bytes are used then.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A return of 0 with found still null means that the account has no entry. pw_dir points into
  // the buffer, so it is copied into the returned string before the buffer goes away.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir)
    return found->pw_dir;
  return "/";
}

std::optional<std::string> read_text(const std::string& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream)
    return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Runs afresh on each call that needs it, so changes to the environment or to user-dirs.dirs are
// seen without a restart.
path_ops::Folders current_folders(App& app) {
  auto variable = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  std::error_code error;
  // The link names the running program, whose folder serves as the Resource directory; if it
  // cannot be read, "/" stands in.
  auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  auto folders = path_ops::folders_from(
      variable, home_of_account(), error ? std::string("/") : executable.parent_path().string(),
      app.context().config.identity.identifier);
  // Has to follow folders_from, because the file lies under the config_home found there. Without
  // the file, user_dirs keeps no entries and user_dir falls back or reports an error.
  if (auto text = read_text(folders.config_home + "/user-dirs.dirs"))
    folders.user_dirs = path_ops::parse_user_dirs(*text, folders.home);
  return folders;
}

Result<Json> resolve_directory(App& app, const CommandCall& call) {
  SHELL_TRY_ASSIGN(const Json* args, call.args());
  auto found = args->find("directory");
  if (found == args->end())
    return argument_error(call, "directory",
                          "command " + call.name + " missing required key directory");
  std::optional<path_ops::BaseDirectory> directory;
  // Pages may give the directory as a number or a name. A fraction or another JSON type leaves it
  // empty and is reported as unknown.
  if (found->is_number_integer())
    directory = path_ops::base_directory_from(found->get<std::int64_t>());
  else if (found->is_string())
    directory = path_ops::base_directory_from(found->get<std::string>());
  if (!directory)
    return argument_error(call, "directory", "unknown base directory " + found->dump());
  SHELL_TRY_ASSIGN(auto relative, optional_arg<std::string>(call, "path"));

  std::string base;
  // The folders the shell itself uses, so pages and plug-ins agree.
  if (*directory == path_ops::BaseDirectory::AppConfig) {
    base = app.config_dir().string();
  } else if (*directory == path_ops::BaseDirectory::AppData ||
             *directory == path_ops::BaseDirectory::AppLocalData) {
    base = app.data_dir().string();
  } else {
    SHELL_TRY_ASSIGN(base, path_ops::resolve_base_directory(*directory, current_folders(app)));
  }
  // Without a relative part the base is returned as it stands, not normalised.
  if (!relative || relative->empty())
    return Json(base);
  // join never restarts at an absolute part: with the base "/d", "/etc" gives "/d/etc". Parts of
  // ".." are folded and can lead above the base.
  return Json(path_ops::join({base, *relative}));
}

Result<Json> resolve(App&, const CommandCall& call) {
  SHELL_TRY_ASSIGN(auto parts, arg<std::vector<std::string>>(call, "paths"));
  std::error_code error;
  // Read even when a part is absolute, so a working directory that was deleted fails the command
  // in either case.
  auto cwd = std::filesystem::current_path(error);
  if (error)
    return make_error("Couldn't read the current folder: " + error.message());
  return Json(path_ops::resolve(parts, cwd.string()));
}

Result<Json> normalize(App&, const CommandCall& call) {
  SHELL_TRY_ASSIGN(auto path, arg<std::string>(call, "path"));
  return Json(path_ops::normalize(path));
}

Result<Json> join(App&, const CommandCall& call) {
  SHELL_TRY_ASSIGN(auto parts, arg<std::vector<std::string>>(call, "paths"));
  return Json(path_ops::join(parts));
}

Result<Json> dirname(App&, const CommandCall& call) {
  SHELL_TRY_ASSIGN(auto path, arg<std::string>(call, "path"));
  return Json(path_ops::dirname(path));
}

Result<Json> extname(App&, const CommandCall& call) {
  SHELL_TRY_ASSIGN(auto path, arg<std::string>(call, "path"));
  return Json(path_ops::extname(path));
}

Result<Json> basename(App&, const CommandCall& call) {
  SHELL_TRY_ASSIGN(auto path, arg<std::string>(call, "path"));
  SHELL_TRY_ASSIGN(auto ext, optional_arg<std::string>(call, "ext"));
  // Without ext an empty suffix is passed, which strips nothing.
  return Json(path_ops::basename(path, ext.value_or("")));
}

Result<Json> is_absolute(App&, const CommandCall& call) {
  SHELL_TRY_ASSIGN(auto path, arg<std::string>(call, "path"));
  return Json(path_ops::is_absolute(path));
}

// Text work only, quick enough for the main thread.
constexpr std::array<FunctionCommand, 8> k_commands = {{
    {"basename", basename},
    {"dirname", dirname},
    {"extname", extname},
    {"is_absolute", is_absolute},
    {"join", join},
    {"normalize", normalize},
    {"resolve", resolve},
    {"resolve_directory", resolve_directory},
}};

} // namespace

std::unique_ptr<Plugin> path() {
  return std::make_unique<FunctionTablePlugin>("path", k_commands);
}

} // namespace shell::plugins
