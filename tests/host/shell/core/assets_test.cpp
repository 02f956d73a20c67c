#include "test_table.h"

#include <shell/assets.h>

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <array>

#include <cstdint>
#include <string>
#include <vector>

namespace shell {
namespace {

std::vector<Displacement> spread_displacements(std::size_t count) {
  std::vector<Displacement> pairs;
  for (std::uint32_t i = 1; i <= count; ++i)
    pairs.push_back({0x9E3779B9u * i, 0x85EBCA6Bu * i});
  return pairs;
}

// Expected indices from a separate implementation of the lookup rule. The
// displacements are large so f1 * d1 overflows 32 bits: "no wrap" gives a
// different index in every row.
TEST(PerfectHashIndex, FollowsTheLookupRule) {
  struct Case {
    std::string_view key;
    std::uint64_t hash_key;
    std::size_t pairs;
    std::size_t entries;
    std::uint32_t index;
  };
  const auto cases = std::to_array<Case>({
      {"/index.html", 0xE207DE9EB6020399ULL, 42, 206, 142},
      {"/_next/static/chunks/0_gi0taamtw0w.js", 0xE207DE9EB6020399ULL, 42, 206, 27},
      {"/tevarion-logo.png", 0x0123456789abcdefULL, 42, 206, 47},
      {"/kanban.html", 0x0123456789abcdefULL, 2, 7, 3},
      {"/LICENSE", 0x0123456789abcdefULL, 2, 7, 0},
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(perfect_hash_index(c.key, c.hash_key, spread_displacements(c.pairs), c.entries),
              c.index);
  }
}

// A stream with a 1 KiB window, so the decoder hands its output over in many
// pieces.
std::string small_window_stream(std::string_view bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(5, 10, BROTLI_MODE_GENERIC, bytes.size(),
                                    reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                                    reinterpret_cast<std::uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

TEST(AssetTable, GetReturnsTheDecompressedBytesOfExactKeysOnly) {
  std::string large;
  for (std::uint32_t i = 0; large.size() < 300'000; ++i)
    large += std::to_string(i * 2654435761u) + (i % 7 == 0 ? "\n" : ",");
  std::vector<testing::TestTable::File> stored = testing::TestTable::compressed({
      {"/index.html", "<!DOCTYPE html><title>x</title>"},
      {"/empty.txt", ""},
      {"/kanban.html", "kanban"},
  });
  stored.push_back({"/large.js", small_window_stream(large)});
  const testing::TestTable files{std::move(stored)};
  const AssetTable table = files.table();

  EXPECT_EQ(table.get("/index.html"), "<!DOCTYPE html><title>x</title>");
  EXPECT_EQ(table.get("/empty.txt"), "");
  EXPECT_EQ(table.get("/large.js"), large);
  EXPECT_EQ(table.get("/kanban.html"), "kanban");
  for (const std::string_view absent :
       {"/Index.html", "index.html", "/index.htm", "/index.html/", "/kanban", "", "/"}) {
    SCOPED_TRACE(absent);
    EXPECT_EQ(table.get(absent), std::nullopt);
  }
}

TEST(AssetTable, GetRefusesCorruptStreams) {
  const std::string valid =
      testing::TestTable::compressed({{"/a", std::string(5000, 'a')}})[0].stored;
  const testing::TestTable files{{
      {"/truncated", valid.substr(0, valid.size() - 1)},
      {"/trailing", valid + '\0'},
      {"/garbage", "\xff\xff\xff\xff not brotli"},
      {"/empty", ""},
      {"/valid", valid},
  }};
  const AssetTable table = files.table();

  for (const std::string_view key : {"/truncated", "/trailing", "/garbage", "/empty"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(table.get(key), std::nullopt);
  }
  EXPECT_EQ(table.get("/valid"), std::string(5000, 'a'));
}

// Streams held in heap memory span many pages here: unmapping them would
// lose the bytes, so only the executable's read-only constants are released.
TEST(AssetTable, ReleasingPagesLeavesATableOverHeapMemoryIntact) {
  std::string large;
  for (std::uint32_t i = 0; large.size() < 300'000; ++i)
    large += std::to_string(i * 2654435761u) + (i % 7 == 0 ? "\n" : ",");
  std::vector<testing::TestTable::File> stored =
      testing::TestTable::compressed({{"/large.txt", large}, {"/small.txt", "small"}});
  stored.push_back({"/large.js", small_window_stream(large)});
  const testing::TestTable files{std::move(stored)};
  const AssetTable table = files.table();

  table.release_pages();

  EXPECT_EQ(table.get("/large.txt"), large);
  EXPECT_EQ(table.get("/large.js"), large);
  EXPECT_EQ(table.get("/small.txt"), "small");
}

TEST(AssetTable, AnEmptyTableFindsNothing) {
  const AssetTable table{};
  table.release_pages();
  EXPECT_EQ(table.get("/index.html"), std::nullopt);
}

} // namespace
} // namespace shell
