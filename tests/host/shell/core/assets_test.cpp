/*
 * Exercises the asset lookup and its Brotli decoding on tables built in the test's own memory.
 * Plain texts go through TestTable::compressed, or through small_window_stream when the stream has
 * to be cut into many pieces, and the resulting streams become a TestTable whose table() is then
 * queried. Number texts and noise are generated by fixed arithmetic, so each run sees the same
 * bytes. Beyond the plain lookup, the hash rule, the size read from a stream header, piecewise
 * reading and the release of pages each have tests of their own.
 */
#include "test_table.h"

#include <shell/assets.h>

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <array>
#include <span>

#include <cstdint>
#include <string>
#include <vector>

namespace shell {
namespace {

// Multiplies by large odd constants modulo 2^32, so the pairs differ and fill the whole 32-bit
// range. Counting starts at 1 because 0 would give the pair {0, 0}. The second pair, for example,
// wraps to {0x3C6EF372, 0x0BD794D6}.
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
  // The index has to be below `entries`. Both table shapes have one pair per five entries, rounded
  // up: 206 entries need 42 pairs and 7 need 2.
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
  // `size` goes in as the capacity of `out` and comes back as the bytes written, which is why the
  // string is cut to it afterwards. Without the cut the stream would carry trailing zero bytes,
  // and a stream with trailing bytes is refused.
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
  // The product wraps at 32 bits, which gives digits with little repetition: the text starts with
  // 0, 2654435761, 1013904226. It ends with the first number that brings it to 300,000 bytes or
  // more, so the exact length comes from large.size().
  for (std::uint32_t i = 0; large.size() < 300'000; ++i)
    large += std::to_string(i * 2654435761u) + (i % 7 == 0 ? "\n" : ",");
  std::vector<testing::TestTable::File> stored = testing::TestTable::compressed({
      {"/index.html", "<!DOCTYPE html><title>x</title>"},
      {"/empty.txt", ""},
      {"/kanban.html", "kanban"},
  });
  // Added after compressed() has run, because this entry is already a stream and would otherwise
  // be compressed twice.
  stored.push_back({"/large.js", small_window_stream(large)});
  const testing::TestTable files{std::move(stored)};
  const AssetTable table = files.table();

  EXPECT_EQ(table.get("/index.html"), "<!DOCTYPE html><title>x</title>");
  // An empty file is a hit with an empty string, which differs from the nullopt of an absent key.
  EXPECT_EQ(table.get("/empty.txt"), "");
  EXPECT_EQ(table.get("/large.js"), large);
  EXPECT_EQ(table.get("/kanban.html"), "kanban");
  // A perfect hash gives an index for unknown keys too, so a miss shows only when the stored key
  // is compared in full. These differ from stored keys by case, a missing slash, a cut end or an
  // added one.
  for (const std::string_view absent :
       {"/Index.html", "index.html", "/index.htm", "/index.html/", "/kanban", "", "/"}) {
    SCOPED_TRACE(absent);
    EXPECT_EQ(table.get(absent), std::nullopt);
  }
}

std::string numbers(std::size_t size) {
  std::string text;
  for (std::uint32_t i = 0; text.size() < size; ++i)
    text += std::to_string(i * 2654435761u) + (i % 7 == 0 ? "\n" : ",");
  return text;
}

// A view without a copy: the text has to outlive the span, so callers pass named strings and no
// temporaries.
std::span<const unsigned char> bytes_of(std::string_view text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

TEST(BrotliDeclaredSize, ReadsTheLengthOfASingleLastMetaBlockOnly) {
  const std::string large = numbers(300'000);
  // Incompressible bytes are stored as raw meta-blocks, then an empty last one.
  std::string noise;
  // A xorshift generator. The seed must not be 0, since zero would stay zero forever. From 1 the
  // first state is 270369, or 0x42021, whose low byte 0x21 is the first one stored.
  for (std::uint32_t x = 1; noise.size() < 70'000;) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    noise.push_back(static_cast<char>(x));
  }
  const auto generated = testing::TestTable::compressed(
      {{"/e", ""}, {"/s", std::string(100, 'k')}, {"/l", large}, {"/n", noise}});
  // `stream` owns its bytes because several cases are built from temporaries. A `size` of nullopt
  // means that the header alone does not tell the full length, which also covers valid streams.
  struct Case {
    std::string_view name;
    std::string stream;
    std::optional<std::size_t> size;
  };
  const std::vector<Case> cases{
      {"empty file", generated[0].stored, 0},
      {"small file", generated[1].stored, 100},
      {"large file in one meta-block", generated[2].stored, large.size()},
      {"raw meta-blocks", generated[3].stored, std::nullopt},
      {"many meta-blocks", small_window_stream(large), std::nullopt},
      {"header cut short", generated[2].stored.substr(0, 2), std::nullopt},
      {"no bytes", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(brotli_declared_size(bytes_of(c.stream)), c.size);
  }
}

// The decoder only hands over its window when it is full or the stream ends;
// fed the whole stream, a file smaller than its window would come out in
// one piece at the very end.
TEST(AssetReader, HandsOverTheFirstBytesLongBeforeTheLast) {
  const std::string large = numbers(400'000);
  const std::string stream = testing::TestTable::compressed({{"/l", large}})[0].stored;
  AssetReader reader{bytes_of(stream)};
  std::string out(large.size() + 1, '\0');

  // The buffer has room for the whole file and one byte more, so a short first count comes from
  // the reader and not from a lack of space.
  const std::optional<std::size_t> first = reader.read(out);
  ASSERT_TRUE(first.has_value());
  EXPECT_GT(*first, 0U);
  EXPECT_LT(*first, large.size() / 4);
  EXPECT_LT(reader.stored_left(), stream.size());

  std::size_t filled = *first;
  // The loop ends on nullopt, a failure, as well as on 0, the end of the data. Only at_end()
  // afterwards tells the two apart.
  while (const std::optional<std::size_t> count = reader.read({out.data() + filled, 8192})) {
    if (*count == 0)
      break;
    filled += *count;
  }
  EXPECT_TRUE(reader.at_end());
  out.resize(filled);
  EXPECT_EQ(out, large);
  // Reading on after the end gives 0 again and no error.
  EXPECT_EQ(reader.read(out), 0U);
}

TEST(AssetTable, GetRefusesCorruptStreams) {
  const std::string valid =
      testing::TestTable::compressed({{"/a", std::string(5000, 'a')}})[0].stored;
  // One byte too few and one too many are both refused, so a stream must end exactly where its
  // entry does. The entry without any bytes is corrupt as well: a compressed empty file still has
  // a stream.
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
  // The intact neighbour is still found after four refusals in the same table.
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

// Without entries no index is valid, so the lookup has to answer before it reads one.
TEST(AssetTable, AnEmptyTableFindsNothing) {
  const AssetTable table{};
  table.release_pages();
  EXPECT_EQ(table.get("/index.html"), std::nullopt);
}

} // namespace
} // namespace shell
