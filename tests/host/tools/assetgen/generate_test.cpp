/*
 * These tests run the generator's steps over a small fixture site and compare the outcome with the
 * files on disk. Some call read_tree or generate directly, while others query fixture::assets(),
 * the table already compiled into this test program. Comparing the two ties a fresh run to the
 * built table. Output goes to folders under the test temp directory, which are cleared before use.
 */
#include "assetgen.h"

#include <fixture/assets.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace assetgen {
namespace {

namespace fs = std::filesystem;

// The input folder, fixed at compile time through a macro.
const fs::path k_site{TEVARION_FIXTURE_SITE};

// Binary mode keeps the bytes unchanged for exact comparison. A file that can't be opened fails
// the test but still returns, with an empty string.
std::string read_all(const fs::path& path) {
  std::ifstream in{path, std::ios::binary};
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{}};
}

// Removes what an earlier run left and does not create the folder again, so a test can tell
// whether generate made it.
fs::path fresh_folder(std::string_view name) {
  fs::path folder = fs::path{::testing::TempDir()} / "assetgen_test" / name;
  fs::remove_all(folder);
  return folder;
}

TEST(ReadTree, KeysEveryFileBySortedUrlPath) {
  const Result<std::vector<SourceFile>> files = read_tree(k_site);
  ASSERT_TRUE(files.ok()) << files.error();
  std::vector<std::string> keys;
  for (const SourceFile& file : files.value())
    keys.push_back(file.key);
  // Plain byte order, in which capitals come before "_" and "_" before small letters: "/LICENSE",
  // then "/_next", then "/guide".
  EXPECT_EQ(keys, (std::vector<std::string>{"/LICENSE", "/_next/static/chunks/app.js",
                                            "/guide/index.html", "/index.html", "/kanban.html",
                                            "/kanban.txt", "/tevarion-logo.png"}));
}

TEST(ReadTree, ReportsAMissingFolder) {
  const Result<std::vector<SourceFile>> files = read_tree(k_site / "missing");
  ASSERT_FALSE(files.ok());
  EXPECT_EQ(files.error(), "Couldn't read folder " + (k_site / "missing").string() +
                               ": No such file or directory");
}

// The table compiled from the fixture folder by the build.
TEST(GeneratedTable, HoldsEveryFileUnderItsOwnKey) {
  const shell::AssetTable table = fixture::assets();
  const Result<std::vector<SourceFile>> files = read_tree(k_site);
  ASSERT_TRUE(files.ok());

  EXPECT_EQ(table.assets.entries.size(), files.value().size());
  // Seven files at five keys per pair round up to two.
  EXPECT_EQ(table.assets.displacements.size(), 2u);
  for (const SourceFile& file : files.value()) {
    SCOPED_TRACE(file.key);
    const shell::AssetEntry* entry = table.assets.find(file.key);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->key, file.key);
    EXPECT_EQ(table.get(file.key), file.bytes);
  }
  // Near misses in ending, case, leading slash and folder form. A perfect hash sends unknown
  // strings to some entry too, so a miss shows only when the stored key is compared with the one
  // asked for.
  for (const std::string_view absent :
       {"/index.htm", "/INDEX.html", "index.html", "/guide", "/guide/", "/logo.png", ""}) {
    SCOPED_TRACE(absent);
    EXPECT_EQ(table.assets.find(absent), nullptr);
  }
}

TEST(GeneratedTable, ListsEachInlineScriptDigestOnceInFileOrder) {
  const shell::AssetTable table = fixture::assets();
  // guide/index.html sorts before index.html; kanban.html repeats the boot
  // script of index.html. Digests from openssl over the exact script text.
  const std::vector<std::string_view> expected{
      "'sha256-3BskGbPR6JFAgqbt6JauDq6oO29r0mUho73iIESaRsk='",
      "'sha256-BrnPhleDWjgxsFzdcr6Lg/tFuWUaW5PhJAtUQfKa3GI='",
      "'sha256-2LlXWXi98iop0z5J/+TWYjEV29ZzkyTCn9eZNMcfxrs='",
      "'sha256-0kUBLUT1EmlarGgEz/i4rUAqmihepGo8v6DCu41I3gc='",
  };
  // Collected into a vector so that one comparison checks content, order and the absence of
  // repeats.
  std::vector<std::string_view> texts;
  for (const shell::CspHash& hash : table.global_hashes) {
    EXPECT_EQ(hash.kind, shell::CspHash::Kind::Script);
    texts.push_back(hash.text);
  }
  EXPECT_EQ(texts, expected);

  // The fixture has no hashes tied to single pages, yet the empty table carries the same hash key
  // as the assets.
  EXPECT_TRUE(table.page_hashes.entries.empty());
  EXPECT_TRUE(table.page_hashes.displacements.empty());
  EXPECT_EQ(table.page_hashes.hash_key, table.assets.hash_key);
}

TEST(Generate, WritesTheSameFilesOnEveryRun) {
  const fs::path first = fresh_folder("first");
  const fs::path second = fresh_folder("second");
  // Only the output folder differs between the runs, so equal contents also show that its path
  // doesn't end up in the generated files.
  const Result<Summary> a = generate({k_site, first, "fixture::assets"});
  const Result<Summary> b = generate({k_site, second, "fixture::assets"});
  ASSERT_TRUE(a.ok()) << a.error();
  ASSERT_TRUE(b.ok()) << b.error();

  // The namespace becomes a folder and the function the file name: fixture::assets gives
  // fixture/assets.
  EXPECT_EQ(a.value().header, first / "fixture/assets.h");
  EXPECT_EQ(a.value().source, first / "fixture/assets.cpp");
  EXPECT_EQ(read_all(a.value().header), read_all(b.value().header));
  EXPECT_EQ(read_all(a.value().source), read_all(b.value().source));
  EXPECT_EQ(a.value().files, 7u);
  // The layout depends on the keys alone, so a fresh run must arrive at the hash key of the table
  // built earlier.
  EXPECT_EQ(a.value().hash_key, fixture::assets().assets.hash_key);
}

TEST(Generate, ReportsBadNamesAndMissingInput) {
  const fs::path out = fresh_folder("bad");
  // In turn: no namespace, an empty function, an empty namespace, a part starting with a digit,
  // and a part with a hyphen.
  for (const std::string_view name : {"embedded_assets", "ns::", "::fn", "ns::2fn", "a-b::fn"}) {
    SCOPED_TRACE(name);
    const Result<Summary> result = generate({k_site, out, std::string{name}});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Invalid name " + std::string{name} +
                                  ": expected a qualified function name like ns::fn");
  }
  // The folder was removed above, so nothing inside it can exist as input.
  const Result<Summary> empty = generate({out / "nothing", out, "ns::fn"});
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error(),
            "Couldn't read folder " + (out / "nothing").string() + ": No such file or directory");
  // Neither a bad name nor missing input may leave an output folder behind.
  EXPECT_FALSE(fs::exists(out));
}

} // namespace
} // namespace assetgen
