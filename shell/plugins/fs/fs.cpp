/*
 * Answers the page's file commands. The plug-in turns a command name into a Command and hands the
 * call to a worker, where run() picks the operation and settles the reply. An operation goes
 * through target_of() first, which reads path and options, makes the path absolute and has the
 * PathScope admit it. The file-system calls then act on the real path that comes back, while their
 * failure texts name the absolute form of what the page asked for. Workers share one const
 * PathScope, which initialize() must have built before a command can run.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fmt/format.h>
#include <optional>
#include <string>
#include <system_error>

#include "shell/plugins.h"
#include "shell/runtime.h"
#include "shell_fs/paths.h"
#include "shell_fs/scope.h"

namespace shell::fs {

namespace {

namespace stdfs = std::filesystem;

// Open and Write are known names too, so has_command() claims them, but run() rejects both with
// k_no_handles_text.
enum class Command : std::uint8_t {
  Exists,
  Mkdir,
  Open,
  ReadFile,
  ReadTextFile,
  Remove,
  Write,
  WriteFile,
  WriteTextFile,
};

// The match is exact and case-sensitive. has_command() and invoke() both ask here, so they agree
// on what exists; a new entry also needs a case in run().
std::optional<Command> command_of(std::string_view name) {
  constexpr std::pair<std::string_view, Command> k_commands[] = {
      {"exists", Command::Exists},
      {"mkdir", Command::Mkdir},
      {"open", Command::Open},
      {"read_file", Command::ReadFile},
      {"read_text_file", Command::ReadTextFile},
      {"remove", Command::Remove},
      {"write", Command::Write},
      {"write_file", Command::WriteFile},
      {"write_text_file", Command::WriteTextFile},
  };
  for (auto [command_name, command] : k_commands) {
    if (command_name == name)
      return command;
  }
  return std::nullopt;
}

// No command closes a handle in this host, so handles would only leak.
constexpr std::string_view k_no_handles_text =
    "File handles are not supported: use read_file or write_file";

// Call it straight after the failed system call, since a later library call may overwrite errno.
std::error_code last_error() {
  return {errno, std::generic_category()};
}

// Takes the first header whose name matches exactly. The pointer leads into call.headers, so it is
// good as long as the call and its headers stay unchanged.
const std::string* header(const CommandCall& call, std::string_view name) {
  for (const auto& [key, value] : call.headers) {
    if (key == name)
      return &value;
  }
  return nullptr;
}

// NOLINTNEXTLINE(bugprone-exception-escape): moving a json value does not throw.
struct Request {
  std::string path;
  // Null when the call sent no options, otherwise an object: request_of() refuses the other JSON
  // types.
  nlohmann::json options;
};

// With raw bytes in the body the other arguments travel as headers: the path
// as it is, the options as JSON text.
Result<Request> request_of(const CommandCall& call) {
  Request request;
  if (call.body) {
    const std::string* path = header(call, "path");
    if (!path)
      return argument_error(call, "path", "missing header path");
    request.path = *path;
    if (const std::string* options = header(call, "options")) {
      request.options = parse_json(*options);
      if (request.options.is_discarded())
        return argument_error(call, "options", "the header is not JSON");
    }
  } else {
    SHELL_TRY_ASSIGN(request.path, arg<std::string>(call, "path"));
    SHELL_TRY_ASSIGN(auto options, optional_arg<nlohmann::json>(call, "options"));
    if (options)
      request.options = std::move(*options);
  }
  if (!request.options.is_null() && !request.options.is_object())
    return argument_error(call, "options", "expected an object");
  return request;
}

// An absent key and an explicit null both give the fallback, so {"create": null} still means true
// in write(). A value of another type, such as 1 or "true", is an error rather than being
// converted.
Result<bool> flag(const CommandCall& call, const Request& request, const char* key, bool fallback) {
  if (!request.options.is_object())
    return fallback;
  auto it = request.options.find(key);
  if (it == request.options.end() || it->is_null())
    return fallback;
  if (!it->is_boolean())
    return argument_error(call, "options", fmt::format("{} must be a boolean", key));
  return it->get<bool>();
}

// File-system calls take `real`, the path the scope admitted. `shown` is for messages: with links
// in the path the two can name different places.
struct Target {
  Request request;
  stdfs::path shown; // as the page named it, made absolute
  stdfs::path real;  // what the operation acts on
};

// The order matters: the options are needed to find the base directory, and the scope can judge
// the path once it is absolute. A failure at any step returns before the operation touches its
// file.
Result<Target> target_of(const PathScope& scope, const CommandCall& call, LastLink last_link) {
  SHELL_TRY_ASSIGN(Request request, request_of(call));
  SHELL_TRY_ASSIGN(stdfs::path shown,
                   requested_path(request.path, request.options, scope.folders()));
  SHELL_TRY_ASSIGN(stdfs::path real, scope.admit(shown, call.grants, last_link));
  return Target{std::move(request), std::move(shown), std::move(real)};
}

Result<bool> exists(const PathScope& scope, const CommandCall& call) {
  SHELL_TRY_ASSIGN(Target target, target_of(scope, call, LastLink::Follow));
  struct stat info {};
  if (::stat(target.real.c_str(), &info) == 0)
    return true;
  // ENOTDIR also means "no": for /a/f/x, where /a/f is a regular file, nothing can exist at that
  // path. Other errors, such as a folder that may not be searched, leave the question open and are
  // reported.
  if (errno == ENOENT || errno == ENOTDIR)
    return false;
  return make_error(
      fmt::format("Couldn't check {}: {}", target.shown.string(), os_text(last_error())));
}

// With `recursive`, missing parents are created and a folder that is already there counts as
// success. Without it, a missing parent or an existing entry is an error. The mode 0777 is reduced
// by the process umask.
Result<void> make_folder(const PathScope& scope, const CommandCall& call) {
  SHELL_TRY_ASSIGN(Target target, target_of(scope, call, LastLink::Follow));
  SHELL_TRY_ASSIGN(bool recursive, flag(call, target.request, "recursive", false));
  std::error_code error;
  if (recursive)
    stdfs::create_directories(target.real, error);
  else if (::mkdir(target.real.c_str(), 0777) != 0)
    error = last_error();
  if (error)
    return make_error(
        fmt::format("Couldn't create folder {}: {}", target.shown.string(), os_text(error)));
  return {};
}

Result<std::string> read(const PathScope& scope, const CommandCall& call) {
  SHELL_TRY_ASSIGN(Target target, target_of(scope, call, LastLink::Follow));
  std::string bytes;
  if (auto error = read_whole_file(target.real, bytes))
    return make_error(
        fmt::format("Couldn't read file {}: {}", target.shown.string(), os_text(error)));
  return bytes;
}

// A file that is already gone counts as removed.
Result<void> remove(const PathScope& scope, const CommandCall& call) {
  // Keep, so that removing a link removes the link and leaves its target alone. The lstat below
  // matches this: a link to a folder is not S_ISDIR there and goes to unlink.
  SHELL_TRY_ASSIGN(Target target, target_of(scope, call, LastLink::Keep));
  SHELL_TRY_ASSIGN(bool recursive, flag(call, target.request, "recursive", false));
  std::error_code error;
  struct stat info {};
  if (::lstat(target.real.c_str(), &info) != 0) {
    if (errno == ENOENT)
      return {};
    error = last_error();
  } else if (S_ISDIR(info.st_mode) && recursive) {
    stdfs::remove_all(target.real, error);
  } else if (S_ISDIR(info.st_mode)) {
    // Without `recursive`, rmdir refuses a folder that still has entries, so its contents cannot
    // be lost by accident.
    if (::rmdir(target.real.c_str()) != 0)
      error = last_error();
  } else if (::unlink(target.real.c_str()) != 0 && errno != ENOENT) {
    error = last_error();
  }
  if (error)
    return make_error(fmt::format("Couldn't remove {}: {}", target.shown.string(), os_text(error)));
  return {};
}

// `options.stage` writes a file in several calls: "start" and "append" write
// to its staging file, "commit" puts that in place, "discard" drops it.
Result<std::optional<Stage>> stage_of(const CommandCall& call, const Request& request) {
  if (!request.options.is_object())
    return std::optional<Stage>{};
  // No stage, or null, gives an empty optional and so an ordinary write. A value that is not a
  // string falls through to the same error as an unknown name.
  auto it = request.options.find("stage");
  if (it == request.options.end() || it->is_null())
    return std::optional<Stage>{};
  constexpr std::pair<std::string_view, Stage> k_stages[] = {
      {"start", Stage::Start},
      {"append", Stage::Append},
      {"commit", Stage::Commit},
      {"discard", Stage::Discard},
  };
  if (it->is_string()) {
    for (auto [name, stage] : k_stages) {
      if (name == it->get_ref<const std::string&>())
        return std::optional<Stage>{stage};
    }
  }
  return argument_error(call, "options", "stage must be start, append, commit or discard");
}

// A staged call is finished before the other flags are read, so append, create and createNew have
// no effect on it. For commit and discard the bytes are not used either.
Result<void> write(const PathScope& scope, const CommandCall& call, std::string_view bytes) {
  SHELL_TRY_ASSIGN(Target target, target_of(scope, call, LastLink::Follow));
  SHELL_TRY_ASSIGN(std::optional<Stage> stage, stage_of(call, target.request));
  if (stage) {
    if (auto error = write_staged(target.real, bytes, *stage))
      return make_error(
          fmt::format("Couldn't write file {}: {}", target.shown.string(), os_text(error)));
    return {};
  }
  SHELL_TRY_ASSIGN(bool append, flag(call, target.request, "append", false));
  SHELL_TRY_ASSIGN(bool create, flag(call, target.request, "create", true));
  SHELL_TRY_ASSIGN(bool create_new, flag(call, target.request, "createNew", false));
  std::error_code error;
  struct stat info {};
  // createNew wins over create: {"create": false, "createNew": true} writes a missing file and
  // fails on an existing one. With create false alone it is the reverse, a missing file being the
  // error. What passes both checks is appended to or replaced as a whole.
  bool present = ::stat(target.real.c_str(), &info) == 0;
  if (create_new && present)
    error = std::make_error_code(std::errc::file_exists);
  else if (!create && !create_new && !present)
    error = std::make_error_code(std::errc::no_such_file_or_directory);
  else if (append)
    error = append_file(target.real, bytes, Create::IfMissing);
  else
    error = replace_file(target.real, bytes);
  if (error)
    return make_error(
        fmt::format("Couldn't write file {}: {}", target.shown.string(), os_text(error)));
  return {};
}

// The bytes of write_file: the raw body, or a JSON array of byte values.
Result<std::string> file_bytes(const CommandCall& call) {
  if (call.body)
    return *call.body;
  SHELL_TRY_ASSIGN(const nlohmann::json* args, call.args());
  auto it = args->find("data");
  if (it == args->end() || !it->is_array())
    return argument_error(call, "data", "expected the bytes as the body or an array of bytes");
  std::string bytes;
  bytes.reserve(it->size());
  for (const auto& value : *it) {
    // Negative numbers and fractions are not unsigned, and 256 is over the limit, so neither can
    // be cut down to a wrong byte. 255 becomes the byte 0xff.
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() > 255)
      return argument_error(call, "data", "expected an array of bytes");
    bytes.push_back(static_cast<char>(value.get<unsigned>()));
  }
  return bytes;
}

Result<std::string> text_bytes(const CommandCall& call) {
  if (call.body)
    return *call.body;
  return arg<std::string>(call, "data");
}

// The failure text names the real path, which the page words in its own
// terms; the whole text stays on stderr for whoever investigates.
template <typename T> Result<T> logged(Result<T> result) {
  if (!result.ok())
    std::fprintf(stderr, "tevarion: %s\n", result.error().message.c_str());
  return result;
}

// Each branch uses the reply once. The std::move on call.reply is just a cast, so the operation in
// the argument can still read the rest of the call before the reply is settled.
void run(const PathScope& scope, Command command, CommandCall& call) {
  switch (command) {
  case Command::Exists:
    std::move(call.reply).settle(logged(exists(scope, call)));
    return;
  case Command::Mkdir:
    std::move(call.reply).settle(logged(make_folder(scope, call)));
    return;
  case Command::ReadFile: {
    // Unlike the other commands the bytes go out raw, not as JSON, so settle() is not used and the
    // failure is rejected by hand.
    auto bytes = logged(read(scope, call));
    if (!bytes.ok()) {
      std::move(call.reply).reject(std::move(bytes).error().message);
      return;
    }
    std::move(call.reply).resolve_bytes(std::move(bytes).value());
    return;
  }
  case Command::ReadTextFile: {
    auto bytes = logged(read(scope, call));
    if (!bytes.ok()) {
      std::move(call.reply).reject(std::move(bytes).error().message);
      return;
    }
    // Bytes that are not UTF-8 become U+FFFD rather than failing the reply.
    std::move(call.reply)
        .resolve_json(nlohmann::json(std::move(bytes).value())
                          .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    return;
  }
  case Command::Remove:
    std::move(call.reply).settle(logged(remove(scope, call)));
    return;
  case Command::WriteFile:
  case Command::WriteTextFile: {
    // Bad data is rejected here, before the path is resolved or the target touched.
    auto bytes = logged(command == Command::WriteFile ? file_bytes(call) : text_bytes(call));
    if (!bytes.ok()) {
      std::move(call.reply).reject(std::move(bytes).error().message);
      return;
    }
    std::move(call.reply).settle(logged(write(scope, call, bytes.value())));
    return;
  }
  case Command::Open:
  case Command::Write:
    std::move(call.reply).reject(std::string(k_no_handles_text));
    return;
  }
}

class FsPlugin final : public Plugin {
public:
  [[nodiscard]] std::string_view name() const override { return "fs"; }

  Result<void> initialize(App& app) override {
    auto picks = std::make_shared<PickedPaths>(app.config_dir() / PickedPaths::k_file_name);
    // Const, because several workers use it at the same time without a lock of the plug-in's own.
    m_scope = std::make_shared<const PathScope>(AppFolders{app.config_dir(), app.data_dir()},
                                                std::move(picks));
    return {};
  }

  [[nodiscard]] bool has_command(std::string_view command) const override {
    return command_of(command).has_value();
  }

  // Every command touches the disk, so all of them run on the worker pool.
  void invoke(App& /*app*/, std::string_view command, CommandCall call) override {
    auto known = command_of(command);
    // Before initialize() there is no scope to check a path against, so even a known command is
    // refused.
    if (!known || !m_scope) {
      std::string text = "Command " + call.name + " not found";
      std::move(call.reply).reject(std::move(text));
      return;
    }
    // The task holds its own reference to the scope and owns the call, so it does not depend on
    // the plug-in or the caller's stack. It is mutable because run() moves the reply out of the
    // call.
    runtime::spawn([scope = m_scope, command = *known, call = std::move(call)]() mutable {
      run(*scope, command, call);
    });
  }

private:
  std::shared_ptr<const PathScope> m_scope;
};

} // namespace

} // namespace shell::fs

namespace shell::plugins {

std::unique_ptr<Plugin> fs() {
  return std::make_unique<shell::fs::FsPlugin>();
}

} // namespace shell::plugins
