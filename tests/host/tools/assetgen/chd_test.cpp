/*
 * These tests build displacement tables from made-up keys and check them through the lookup in
 * shell, so builder and reader must agree on the hashing. They cover one entry per key, repeatable
 * results and the two inputs that are refused.
 */
#include "assetgen.h"

#include <shell/assets.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace assetgen {
namespace {

// Distinct for every i: 0.js, 7919.js, 15838.js and so on.
std::vector<std::string> chunk_names(std::size_t count) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < count; ++i)
    keys.push_back("/_next/static/chunks/" + std::to_string(i * 7919) + ".js");
  return keys;
}

TEST(BuildChd, PlacesEveryKeyOnItsOwnEntry) {
  // Sizes around the bucket size of five: 5 keys still fit one bucket, 6 need two, and 206 need
  // (206 + 4) / 5 = 42.
  for (const std::size_t count : {1u, 2u, 5u, 6u, 206u, 1000u}) {
    SCOPED_TRACE(count);
    const std::vector<std::string> keys = chunk_names(count);
    const Result<ChdLayout> layout = build_chd(keys);
    ASSERT_TRUE(layout.ok()) << layout.error();

    EXPECT_EQ(layout.value().displacements.size(), (count + 4) / 5);
    std::vector<std::uint32_t> slots = layout.value().slots;
    for (std::size_t i = 0; i < count; ++i) {
      EXPECT_EQ(shell::perfect_hash_index(keys[i], layout.value().hash_key,
                                          layout.value().displacements, count),
                slots[i]);
    }
    // With count slots, no two equal and the largest below count, every entry from 0 to count - 1
    // is taken exactly once.
    std::sort(slots.begin(), slots.end());
    EXPECT_EQ(std::adjacent_find(slots.begin(), slots.end()), slots.end());
    EXPECT_LT(slots.back(), count);
  }
}

TEST(BuildChd, GivesTheSameLayoutForTheSameKeys) {
  const std::vector<std::string> keys = chunk_names(206);
  const Result<ChdLayout> first = build_chd(keys);
  const Result<ChdLayout> second = build_chd(keys);
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_EQ(first.value().hash_key, second.value().hash_key);
  EXPECT_EQ(first.value().slots, second.value().slots);
  // Has to be an ASSERT: the loop below indexes both vectors by the first one's size.
  ASSERT_EQ(first.value().displacements.size(), second.value().displacements.size());
  for (std::size_t i = 0; i < first.value().displacements.size(); ++i) {
    EXPECT_EQ(first.value().displacements[i].d1, second.value().displacements[i].d1);
    EXPECT_EQ(first.value().displacements[i].d2, second.value().displacements[i].d2);
  }
}

TEST(BuildChd, RefusesNoKeysAndDuplicateKeys) {
  const Result<ChdLayout> none = build_chd({});
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error(), "Couldn't build the asset table: there are no files");

  // The equal keys are not neighbours, so comparing adjacent input keys alone would miss them.
  const std::vector<std::string> twice{"/a.js", "/index.html", "/a.js"};
  const Result<ChdLayout> duplicate = build_chd(twice);
  ASSERT_FALSE(duplicate.ok());
  EXPECT_EQ(duplicate.error(), "Couldn't build the asset table: the key /a.js appears twice");
}

} // namespace
} // namespace assetgen
