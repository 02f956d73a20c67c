#pragma once

#include "assetgen.h"

#include <shell/assets.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace shell::testing {

// An asset table over stored streams held in memory, laid out by the
// generator's own code, for cases a generated table cannot show (corrupt
// streams, no index page).
class TestTable {
public:
  struct File {
    std::string key;
    std::string stored; // the Brotli stream as it would be embedded
  };

  explicit TestTable(std::vector<File> files) : m_files(std::move(files)) {
    std::vector<std::string> keys;
    for (const File& file : m_files)
      keys.push_back(file.key);
    assetgen::Result<assetgen::ChdLayout> layout = assetgen::build_chd(keys);
    if (!layout.ok()) {
      ADD_FAILURE() << layout.error();
      return;
    }
    m_layout = std::move(layout.value());
    m_entries.resize(m_files.size());
    for (std::size_t i = 0; i < m_files.size(); ++i) {
      const std::string& stored = m_files[i].stored;
      m_entries[m_layout.slots[i]] = {
          m_files[i].key, {reinterpret_cast<const unsigned char*>(stored.data()), stored.size()}};
    }
  }
  TestTable(const TestTable&) = delete;
  TestTable& operator=(const TestTable&) = delete;

  // Files given as plain bytes, compressed as the generator does.
  static std::vector<File>
  compressed(const std::vector<std::pair<std::string, std::string>>& plain) {
    std::vector<assetgen::SourceFile> sources;
    sources.reserve(plain.size());
    for (const auto& [key, bytes] : plain)
      sources.push_back({key, bytes});
    assetgen::Result<std::vector<std::string>> streams = assetgen::compress_all(sources);
    EXPECT_TRUE(streams.ok());
    std::vector<File> files;
    files.reserve(sources.size());
    for (std::size_t i = 0; streams.ok() && i < sources.size(); ++i)
      files.push_back({sources[i].key, streams.value()[i]});
    return files;
  }

  [[nodiscard]] AssetTable table() const {
    return {
        {m_layout.hash_key, m_layout.displacements, m_entries}, {}, {m_layout.hash_key, {}, {}}};
  }

private:
  std::vector<File> m_files;
  assetgen::ChdLayout m_layout;
  std::vector<AssetEntry> m_entries;
};

} // namespace shell::testing
