/*
 * Walks the exported web directory on disk and compares each regular file with the table entry of
 * the same path, once through the raw lookup and once through resolve_asset. The counts are
 * compared at the end, so the table can hold nothing beyond the export.
 */
#include "asset_serving.h"

#include <tevarion/embedded_assets.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace shell {
namespace {

namespace fs = std::filesystem;

// The executable's table against the export it was built from.
TEST(EmbeddedAssets, ServeEveryFileOfTheWebExportByteForByte) {
  const AssetTable table = tevarion::embedded_assets();
  const fs::path root{TEVARION_WEB_OUT_DIR};
  // Released pages come back from the executable's file on the next read.
  table.release_pages();

  std::size_t files = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator{root}) {
    if (!entry.is_regular_file())
      continue;
    ++files;
    // The key is the path relative to the export with forward slashes on every platform.
    const std::string key = "/" + entry.path().lexically_relative(root).generic_string();
    SCOPED_TRACE(key);
    std::ifstream in{entry.path(), std::ios::binary};
    const std::string bytes{std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{}};
    EXPECT_EQ(table.get(key), bytes);
    // These characters have a meaning of their own in a URL, so such a name is checked by raw key
    // only.
    if (key.find_first_of("%?#") != std::string::npos)
      continue;
    const std::optional<ResolvedAsset> served = resolve_asset(table, key);
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(served->key, key);
    EXPECT_EQ(served->bytes, bytes);
  }
  EXPECT_EQ(table.assets.entries.size(), files);
  // One displacement pair per five files, rounded up: 206 files give 42.
  EXPECT_EQ(table.assets.displacements.size(), (files + 4) / 5);

  const std::optional<ResolvedAsset> root_page = resolve_asset(table, "/");
  ASSERT_TRUE(root_page.has_value());
  EXPECT_EQ(root_page->key, "/index.html");
}

} // namespace
} // namespace shell
