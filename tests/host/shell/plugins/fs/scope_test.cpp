/*
 * Checks which paths the file plugin may touch, from the text of a request to the final decision.
 * A requested path is first made absolute and normalised, then its links are followed, and the
 * result must lie in an app folder or match a recorded pick as well as pass the grant table. The
 * fixture builds a small tree with links that lead inside, outside and nowhere, and the tests
 * after it try the pattern and path functions without that tree.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "plugin_test_support.h"
#include "shell_fs/paths.h"
#include "shell_fs/picked_paths.h"
#include "shell_fs/scope.h"

namespace {

using namespace shell;
using namespace shell::fs;
using plugin_test::TempFolder;
namespace stdfs = std::filesystem;

// Opens the table completely, so the fixture's refusals come from the folders, picks and links
// under test.
MatchedGrants everything() {
  return {{Scope{{nlohmann::json{{"path", "**"}}}, {}}}, std::nullopt};
}

void touch(const stdfs::path& path) {
  stdfs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

// config/, data/ and a folder outside both, with picks and links in place.
class ScopeTest : public ::testing::Test {
protected:
  void SetUp() override {
    stdfs::create_directories(config());
    stdfs::create_directories(data() / "inner");
    stdfs::create_directories(outside() / "backups");
    touch(outside() / "saved.json");
    touch(outside() / "other.json");
    stdfs::create_directory_symlink("/etc", data() / "to-etc");
    stdfs::create_directory_symlink(data() / "inner", data() / "to-inner");
    // The target does not exist, so a check that looked only at existing files would miss that a
    // write through this link lands outside.
    stdfs::create_symlink(outside() / "not-yet.txt", data() / "dangling");
    // A relative target counts from the folder holding the link: from data/inner, two steps up
    // reach the root, and then its outside folder.
    stdfs::create_directory_symlink("../../outside", data() / "inner" / "up-and-out");
    picks = std::make_shared<PickedPaths>(config() / PickedPaths::k_file_name);
    ASSERT_TRUE(picks->record({outside() / "saved.json"}, PickKind::File).ok());
    ASSERT_TRUE(picks->record({outside() / "backups"}, PickKind::Folder).ok());
  }

  [[nodiscard]] stdfs::path config() const { return root.path() / "config"; }
  [[nodiscard]] stdfs::path data() const { return root.path() / "data"; }
  [[nodiscard]] stdfs::path outside() const { return root.path() / "outside"; }

  // Builds a new scope for each question but shares the store, so picks recorded during a test
  // count at once.
  Result<stdfs::path> admit(const stdfs::path& path, LastLink last = LastLink::Follow) {
    PathScope scope({config(), data()}, picks);
    return scope.admit(path, everything(), last);
  }

  TempFolder root;
  std::shared_ptr<PickedPaths> picks;
};

TEST_F(ScopeTest, AdmitsTheAppFoldersAndPicksOnly) {
  struct Case {
    stdfs::path path;
    bool admitted;
  };
  // Near misses matter most here. "backups-old" and "config-extra" begin with an admitted name but
  // are other folders, a picked file admits nothing below itself, and a picked folder admits its
  // whole tree. Paths through links are judged by where they end.
  const Case cases[] = {
      {data() / "evidence" / "local-guest" / "id-1", true},
      {config() / "tevarion.db", true},
      {data(), true},
      {data() / "to-inner" / "x", true},
      {outside() / "saved.json", true},
      {outside() / "other.json", false},
      {outside() / "saved.json" / "below", false},
      {outside() / "backups", true},
      {outside() / "backups" / "2024" / "tevarion-auto-backup.json", true},
      {outside() / "backups-old" / "x", false},
      {outside(), false},
      {data() / "to-etc" / "hostname", false},
      {data() / "dangling", false},
      {data() / "inner" / "up-and-out" / "other.json", false},
      {config() / PickedPaths::k_file_name, false},
      {root.path() / "config-extra" / "x", false},
      {"/etc/hostname", false},
  };
  for (const auto& c : cases) {
    auto result = admit(c.path);
    EXPECT_EQ(result.ok(), c.admitted) << c.path;
    if (!c.admitted && !result.ok()) {
      // The message quotes the path as asked for, not where its links lead, so a refusal does not
      // reveal the target.
      EXPECT_EQ(result.error().message, "Access to " + c.path.string() + " is not allowed");
    }
  }
}

TEST_F(ScopeTest, EscapesThroughDotDotAreNormalisedBeforeTheCheck) {
  // One ".." cancels "evidence" and the next leaves data, so the path ends in the outside folder.
  // Normalising succeeds by itself; the refusal comes from admit.
  auto request = requested_path("evidence/../../outside/other.json",
                                nlohmann::json{{"baseDir", "AppData"}}, {config(), data()});
  ASSERT_TRUE(request.ok());
  EXPECT_EQ(request.value(), outside() / "other.json");
  EXPECT_EQ(admit(request.value()).error().message,
            "Access to " + (outside() / "other.json").string() + " is not allowed");
}

TEST_F(ScopeTest, ResolvesToTheRealPathOrKeepsTheLastLink) {
  // The caller gets the real path and should use that one, since it is the path that was checked.
  EXPECT_EQ(admit(data() / "to-inner" / "x").value(), data() / "inner" / "x");
  // Removing a link acts on the link, wherever it points.
  EXPECT_EQ(admit(data() / "to-etc", LastLink::Keep).value(), data() / "to-etc");
  // The same link is refused when followed, because it then stands for /etc.
  EXPECT_FALSE(admit(data() / "to-etc").ok());
}

TEST_F(ScopeTest, PicksSurviveANewStoreOnTheSameFile) {
  // Reads back what SetUp recorded through the other store, as a restarted program would.
  PickedPaths after_restart(config() / PickedPaths::k_file_name);
  EXPECT_TRUE(after_restart.admits(outside() / "saved.json"));
  EXPECT_TRUE(after_restart.admits(outside() / "backups" / "a" / "b"));
  EXPECT_FALSE(after_restart.admits(outside() / "other.json"));

  // A pick recorded through one store is seen by another in the process.
  ASSERT_TRUE(picks->record({outside() / "other.json"}, PickKind::File).ok());
  EXPECT_TRUE(after_restart.admits(outside() / "other.json"));
}

TEST_F(ScopeTest, AnUnreadableStoreHoldsNoPicks) {
  // Overwrites the picks from SetUp with broken JSON. The store then admits nothing, but can still
  // record new picks.
  std::ofstream(config() / PickedPaths::k_file_name) << "{not json";
  PickedPaths store(config() / PickedPaths::k_file_name);
  EXPECT_FALSE(store.admits(outside() / "saved.json"));
  ASSERT_TRUE(store.record({outside() / "other.json"}, PickKind::File).ok());
  EXPECT_TRUE(store.admits(outside() / "other.json"));
}

TEST_F(ScopeTest, OldestPicksGiveWayBeyondTheLimit) {
  std::vector<stdfs::path> many;
  // SetUp has already recorded one file, so these bring the total to one over the limit and only
  // saved.json, the oldest, drops out. The folder pick stays, as it does not count towards the
  // file limit.
  for (std::size_t i = 0; i < PickedPaths::k_max_files; ++i)
    many.push_back(outside() / ("file-" + std::to_string(i)));
  ASSERT_TRUE(picks->record(many, PickKind::File).ok());
  PickedPaths reread(config() / PickedPaths::k_file_name);
  EXPECT_FALSE(reread.admits(outside() / "saved.json"));
  EXPECT_TRUE(reread.admits(many.front()));
  EXPECT_TRUE(reread.admits(outside() / "backups" / "x"));
}

TEST(TableScope, AllowAndDenyPatterns) {
  // A single star stays within one path component, so "ann" matches but "ann/x" does not. The deny
  // pattern wins over the allow pattern, and empty grants admit nothing.
  MatchedGrants grants{{Scope{{nlohmann::json{{"path", "/home/*/docs/**"}}},
                              {nlohmann::json{{"path", "**/secret"}}}}},
                       std::nullopt};
  EXPECT_TRUE(table_admits(grants, "/home/ann/docs/a/b.txt"));
  EXPECT_FALSE(table_admits(grants, "/home/ann/x/docs/a"));
  EXPECT_FALSE(table_admits(grants, "/home/ann/docs/secret"));
  EXPECT_FALSE(table_admits(MatchedGrants{}, "/home/ann/docs/a"));
  EXPECT_TRUE(table_admits(everything(), "/etc/hostname"));

  // The question mark needs exactly one character, and a trailing slash in the path is not
  // ignored.
  const std::tuple<const char*, const char*, bool> globs[] = {
      {"**", "/any/thing", true}, {"/a/*", "/a/b", true},     {"/a/*", "/a/b/c", false},
      {"/a/?", "/a/b", true},     {"/a/?", "/a/", false},     {"/a/**/z", "/a/b/c/z", true},
      {"/a/b", "/a/b/", false},   {"*.json", "x.json", true},
  };
  for (auto [pattern, path, matches] : globs)
    EXPECT_EQ(path_glob_match(pattern, path), matches) << pattern << " " << path;
}

TEST(RequestedPath, BaseDirectoriesAndAbsolutePaths) {
  AppFolders folders{"/c/com.app", "/d/com.app"};
  // The numbers 14 and 13 choose the same folders as the names AppData and AppConfig, and
  // AppLocalData is the data folder too. A null base directory counts as none, and normalising
  // also drops the trailing slash.
  const std::tuple<const char*, nlohmann::json, const char*> ok[] = {
      {"evidence/a", {{"baseDir", "AppData"}}, "/d/com.app/evidence/a"},
      {"evidence/a", {{"baseDir", 14}}, "/d/com.app/evidence/a"},
      {"x", {{"baseDir", "AppLocalData"}}, "/d/com.app/x"},
      {"tevarion.db", {{"baseDir", "AppConfig"}}, "/c/com.app/tevarion.db"},
      {"tevarion.db", {{"baseDir", 13}}, "/c/com.app/tevarion.db"},
      {"/tmp/./x/../y/", nullptr, "/tmp/y"},
      {"/tmp/y", {{"baseDir", nullptr}}, "/tmp/y"},
  };
  for (const auto& [path, options, expected] : ok) {
    auto result = requested_path(path, options, folders);
    ASSERT_TRUE(result.ok()) << path << ": " << result.error().message;
    EXPECT_EQ(result.value(), expected);
  }
  EXPECT_EQ(requested_path("evidence/a", nullptr, folders).error().message,
            "Path evidence/a is not absolute");
  EXPECT_EQ(requested_path("a", {{"baseDir", "Download"}}, folders).error().message,
            "Unknown base directory \"Download\"");
}

TEST(Paths, IsWithinComparesWholeComponents) {
  EXPECT_TRUE(is_within("/a/b", "/a/b"));
  EXPECT_TRUE(is_within("/a/b/c", "/a/b"));
  // A trailing slash on the folder makes no difference, while "/a/bc" fails because "bc" is
  // another component than "b".
  EXPECT_TRUE(is_within("/a/b", "/a/b/"));
  EXPECT_FALSE(is_within("/a/bc", "/a/b"));
  EXPECT_FALSE(is_within("/a", "/a/b"));
}

TEST(Paths, LinkLoopsAreRefused) {
  TempFolder root;
  // The two links point at each other, so following them never ends and the resolver has to give
  // up with an error. The scope is given no store of picks, only the folders.
  stdfs::create_symlink(root.path() / "b", root.path() / "a");
  stdfs::create_symlink(root.path() / "a", root.path() / "b");
  PathScope scope({root.path(), root.path()}, nullptr);
  auto result = scope.admit(root.path() / "a" / "x", everything(), LastLink::Follow);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message, "Couldn't follow the links in " +
                                        (root.path() / "a" / "x").string() +
                                        ": Too many levels of symbolic links");
}

} // namespace
