/*
 * Checks path handling in three layers: the pure text functions, the mapping from a BaseDirectory
 * to a folder, and the plugin commands that answer with JSON. The text functions run over tables
 * of input and expected output. The folder test goes through folders_for_tests, which supplies
 * variables from a map instead of the real environment, so the results do not depend on the
 * machine. The plugin test calls commands by name and compares whole replies, failure texts
 * included.
 */
#include <gtest/gtest.h>

#include "fake_app.h"
#include "path_ops.h"
#include "shell/plugins.h"

namespace {

using namespace shell::path_ops;
// Qualified below: glibc declares a basename of its own.
namespace ops = shell::path_ops;
using test_support::failure;
using test_support::value_of;

TEST(PathText, NormalizeJoinResolve) {
  // Input first, expected result second. Dot-dot at the root stays at the root, while a relative
  // path keeps the steps it cannot cancel: in "a/../.." the first ".." removes a and the second
  // one remains. When nothing is left the result is ".", not an empty string.
  const std::pair<const char*, const char*> normalized[] = {
      {"", "."},         {".", "."},
      {"./", "."},       {"/", "/"},
      {"//", "/"},       {"/..", "/"},
      {"/a/../..", "/"}, {"a/..", "."},
      {"a/../..", ".."}, {"../a/./b", "../a/b"},
      {"a//b/", "a/b"},  {"/a/b/../c/.", "/a/c"},
  };
  for (auto [in, out] : normalized)
    EXPECT_EQ(normalize(in), out) << in;

  EXPECT_EQ(join({}), ".");
  EXPECT_EQ(join({"", ""}), ".");
  // The parts are joined and then normalized: "/a/b/../c" becomes "/a/c".
  EXPECT_EQ(join({"/a", "b/", "../c"}), "/a/c");
  // An absolute part is appended, not a new start: join never leaves the first part.
  EXPECT_EQ(join({"a", "/b"}), "a/b");
  EXPECT_EQ(join({"/a", "..", ".."}), "/");

  // With no parts the answer is the working folder itself.
  EXPECT_EQ(resolve({}, "/work"), "/work");
  EXPECT_EQ(resolve({"a", "b"}, "/work"), "/work/a/b");
  // The last absolute part wins, so "/b" discards both "/work" and "a". This is where resolve
  // differs from join.
  EXPECT_EQ(resolve({"a", "/b", "c"}, "/work"), "/b/c");
  // The empty part is skipped, so ".." steps up from "/x".
  EXPECT_EQ(resolve({"/x", "", ".."}, "/work"), "/");
  // Two steps up from "/work/q" reach the root, and the third has no effect.
  EXPECT_EQ(resolve({"../../.."}, "/work/q"), "/");
}

TEST(PathText, ComponentsOfAPath) {
  struct Case {
    const char* path;
    const char* dirname;
    const char* basename;
    const char* extname;
    bool absolute;
  };
  // A trailing slash is dropped before the path is split, so "/usr/lib/" has the name "lib" in
  // "/usr". The extension is the text after the last dot, without the dot; a leading dot as in
  // ".bashrc" starts none, and a final dot as in "archive." gives an empty one.
  const Case cases[] = {
      {"/usr/lib/x.so.1", "/usr/lib", "x.so.1", "1", true},
      {"/usr/lib/", "/usr", "lib", "", true},
      {"/usr", "/", "usr", "", true},
      {"/", "/", "/", "", true},
      {"//a", "/", "a", "", true},
      {"a//b", "a", "b", "", false},
      {"notes.txt", ".", "notes.txt", "txt", false},
      {".bashrc", ".", ".bashrc", "", false},
      {"archive.", ".", "archive.", "", false},
      {"..", ".", "..", "", false},
      {"", ".", "", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ops::dirname(c.path), c.dirname) << c.path;
    EXPECT_EQ(ops::basename(c.path), c.basename) << c.path;
    EXPECT_EQ(extname(c.path), c.extname) << c.path;
    EXPECT_EQ(is_absolute(c.path), c.absolute) << c.path;
  }
  EXPECT_EQ(ops::basename("/etc/app.conf", ".conf"), "app");
  // A suffix that is the whole name is kept, since removing it would leave nothing.
  EXPECT_EQ(ops::basename("/etc/.conf", ".conf"), ".conf");
  // A suffix the name does not end with changes nothing.
  EXPECT_EQ(ops::basename("/etc/app.conf", "conf.d"), "app.conf");
}

// The account home, resource folder and identifier are fixed, so a result tells which source won:
// "/h" can only come from HOME, "/account/home" only from the fallback.
Folders folders_for_tests(const std::map<std::string, std::string>& variables,
                          std::optional<std::string> user_dirs = std::nullopt) {
  // Captured by value, so the lookup owns its map. A missing name gives nullopt, which stands for
  // an unset variable.
  auto variable = [variables](const char* name) -> std::optional<std::string> {
    auto found = variables.find(name);
    return found == variables.end() ? std::nullopt : std::optional(found->second);
  };
  auto folders = folders_from(variable, "/account/home", "/opt/tevarion", "com.tevarion.app");
  // Parsed after folders_from, because $HOME in the text is replaced by the home folder which that
  // call settled on.
  if (user_dirs)
    folders.user_dirs = parse_user_dirs(*user_dirs, folders.home);
  return folders;
}

TEST(BaseDirectories, FollowXdgAndTheIdentifier) {
  auto folders = folders_for_tests({{"HOME", "/h"},
                                    {"XDG_CONFIG_HOME", "/x/config"},
                                    {"XDG_CACHE_HOME", "relative/cache"},
                                    {"XDG_RUNTIME_DIR", "/run/user/7"}},
                                   "# written by xdg-user-dirs-update\n"
                                   "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                   "XDG_DOWNLOAD_DIR=\"/mnt/downloads/\"\n"
                                   "XDG_MUSIC_DIR=\"$HOME\"\n"
                                   "XDG_VIDEOS_DIR=relative\n");
  // Only the config folder follows a variable here; XDG_DATA_HOME is not in the map, so the data
  // folders lie under "/h/.local/share".
  const std::pair<BaseDirectory, const char*> cases[] = {
      {BaseDirectory::Home, "/h"},
      {BaseDirectory::Config, "/x/config"},
      {BaseDirectory::AppConfig, "/x/config/com.tevarion.app"},
      {BaseDirectory::Data, "/h/.local/share"},
      {BaseDirectory::AppData, "/h/.local/share/com.tevarion.app"},
      {BaseDirectory::AppLocalData, "/h/.local/share/com.tevarion.app"},
      {BaseDirectory::AppLog, "/h/.local/share/com.tevarion.app/logs"},
      // A relative XDG folder does not count.
      {BaseDirectory::Cache, "/h/.cache"},
      {BaseDirectory::AppCache, "/h/.cache/com.tevarion.app"},
      {BaseDirectory::Desktop, "/h/Schreibtisch"},
      {BaseDirectory::Download, "/mnt/downloads"},
      {BaseDirectory::Audio, "/h"},
      {BaseDirectory::Temp, "/tmp"},
      {BaseDirectory::Runtime, "/run/user/7"},
      {BaseDirectory::Resource, "/opt/tevarion"},
      {BaseDirectory::Executable, "/h/.local/bin"},
      {BaseDirectory::Font, "/h/.local/share/fonts"},
  };
  for (auto [directory, expected] : cases) {
    auto resolved = resolve_base_directory(directory, folders);
    ASSERT_TRUE(resolved.ok()) << base_directory_name(directory) << resolved.error().message;
    EXPECT_EQ(resolved.value(), expected) << base_directory_name(directory);
  }

  // The text does name XDG_VIDEOS_DIR, but a relative value is dropped, so it counts as not set.
  // The file named in the message follows XDG_CONFIG_HOME.
  auto video = resolve_base_directory(BaseDirectory::Video, folders);
  ASSERT_FALSE(video.ok());
  EXPECT_EQ(video.error().message,
            "Couldn't resolve the Video folder: XDG_VIDEOS_DIR is not set in "
            "/x/config/user-dirs.dirs");

  // Without variables or a user-dirs text, Home falls back to the account's and Desktop to a
  // folder below it. Runtime has no fallback and fails.
  auto bare = folders_for_tests({});
  EXPECT_EQ(resolve_base_directory(BaseDirectory::Home, bare).value(), "/account/home");
  EXPECT_EQ(resolve_base_directory(BaseDirectory::Desktop, bare).value(), "/account/home/Desktop");
  auto runtime = resolve_base_directory(BaseDirectory::Runtime, bare);
  ASSERT_FALSE(runtime.ok());
  EXPECT_EQ(runtime.error().message,
            "Couldn't resolve the Runtime folder: XDG_RUNTIME_DIR is not set");
}

TEST(PathPlugin, AnswersTextsAndUsesTheShellsOwnFolders) {
  test_support::FakeApp app;
  // Differs from the app.id in the folders expected below, so a plugin that built the app folders
  // from this identifier would fail.
  app.app_context.config.identity.identifier = "com.tevarion.app";
  auto plugin = shell::plugins::path();
  // A failed call comes back as an object with a "failure" key, so values and failures can be
  // compared in the same way.
  auto ask = [&](std::string_view command, const nlohmann::json& args) {
    return value_of(test_support::call(*plugin, app, command, args));
  };
  EXPECT_EQ(ask("join", {{"paths", {"/a", "b", "../c.txt"}}}), "/a/c.txt");
  EXPECT_EQ(ask("basename", {{"path", "/a/c.txt"}, {"ext", ".txt"}}), "c");
  EXPECT_EQ(ask("extname", {{"path", "/a/c.txt"}}), "txt");
  EXPECT_EQ(ask("dirname", {{"path", "/a/c.txt"}}), "/a");
  EXPECT_EQ(ask("is_absolute", {{"path", "a"}}), false);
  EXPECT_EQ(ask("normalize", {{"path", "/a/./b/.."}}), "/a");
  EXPECT_EQ(ask("resolve", {{"paths", {"/r", "s"}}}), "/r/s");
  // By number and by name; the app folders are the ones the shell uses.
  EXPECT_EQ(ask("resolve_directory", {{"directory", 13}}), "/config/app.id");
  EXPECT_EQ(ask("resolve_directory", {{"directory", "AppData"}, {"path", "evidence/x.png"}}),
            "/data/app.id/evidence/x.png");
  EXPECT_EQ(ask("resolve_directory", {{"directory", 99}}),
            failure("invalid args `directory` for command `plugin:path|resolve_directory`: "
                    "unknown base directory 99"));
  EXPECT_EQ(ask("join", {{"paths", "a"}}).contains("failure"), true);
  EXPECT_EQ(ask("basename", nlohmann::json::object()),
            failure("invalid args `path` for command `plugin:path|basename`: command "
                    "plugin:path|basename missing required key path"));
}

} // namespace
