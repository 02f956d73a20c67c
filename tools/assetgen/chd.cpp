/*
 * Builds a perfect hash by the hash-and-displace method: keys are hashed into small buckets, and
 * each bucket gets a displacement pair that sends all its keys to free entries. build_chd checks
 * the input, then tries one hash key after another until try_layout places everything, and finally
 * confirms the result with the lookup used by readers of the table. No step depends on chance or
 * time, so equal keys in equal order give an equal layout.
 */
#include "assetgen.h"
#include "perfect_hash.h"

#include <fmt/format.h>

#include <algorithm>
#include <numeric>
#include <optional>

namespace assetgen {
namespace {

// Hash keys are tried in a fixed sequence so a rebuild of the same files
// gives the same table.
constexpr std::uint64_t k_seed = 0x7465766172696f6eULL;
// Bounds the search, so keys that can't be placed end in an error rather than an endless loop.
constexpr int k_max_hash_keys = 1000;
constexpr std::size_t k_keys_per_bucket = 5;

// Advances the caller's state on each call, so successive calls give the successive hash keys of
// one fixed sequence.
std::uint64_t splitmix64(std::uint64_t& state) noexcept {
  state += 0x9e3779b97f4a7c15ULL;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// Returns nothing as soon as one bucket fits nowhere; the caller then starts over with another
// hash key.
std::optional<ChdLayout> try_layout(std::span<const std::string> keys, std::uint64_t hash_key) {
  const std::size_t n = keys.size();
  // Rounds up: 7 keys give (7 + 4) / 5 = 2 buckets, and 5 keys give 1.
  const std::size_t bucket_count = (n + k_keys_per_bucket - 1) / k_keys_per_bucket;

  std::vector<shell::ChdHash> hashes;
  hashes.reserve(n);
  std::vector<std::vector<std::uint32_t>> buckets(bucket_count);
  for (std::size_t i = 0; i < n; ++i) {
    hashes.push_back(shell::chd_hash(keys[i], hash_key));
    buckets[hashes.back().g % bucket_count].push_back(static_cast<std::uint32_t>(i));
  }

  // Largest buckets first, while most entries are still free.
  std::vector<std::size_t> order(bucket_count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Stable, so buckets of equal size stay in index order and the layout is repeatable.
  std::stable_sort(order.begin(), order.end(), [&buckets](std::size_t a, std::size_t b) {
    return buckets[a].size() > buckets[b].size();
  });

  ChdLayout layout;
  layout.hash_key = hash_key;
  layout.displacements.assign(bucket_count, shell::Displacement{0, 0});
  layout.slots.assign(n, 0);
  std::vector<bool> used(n, false);
  std::vector<std::uint32_t> placed;

  // Tries one pair for a whole bucket. On true, placed holds the slots in the bucket's key order;
  // used is left alone, so a rejected pair needs no undoing.
  auto fits = [&](const std::vector<std::uint32_t>& bucket, shell::Displacement displacement) {
    placed.clear();
    for (const std::uint32_t key : bucket) {
      const std::uint32_t slot = shell::chd_slot(hashes[key], displacement, n);
      // The first check finds entries held by earlier buckets, the second finds two keys of this
      // bucket landing on the same entry.
      if (used[slot] || std::find(placed.begin(), placed.end(), slot) != placed.end())
        return false;
      placed.push_back(slot);
    }
    return true;
  };

  for (const std::size_t b : order) {
    const std::vector<std::uint32_t>& bucket = buckets[b];
    // Sorted by size, all remaining buckets are empty too and keep the pair {0, 0}.
    if (bucket.empty())
      break;
    bool found = false;
    // Tries up to n * n pairs, starting at {0, 0}; found ends both loops.
    for (std::uint32_t d1 = 0; d1 < n && !found; ++d1) {
      for (std::uint32_t d2 = 0; d2 < n && !found; ++d2) {
        if (!fits(bucket, {d1, d2}))
          continue;
        found = true;
        layout.displacements[b] = {d1, d2};
        for (std::size_t i = 0; i < bucket.size(); ++i) {
          // placed[i] still belongs to bucket[i], because the last call to fits was the one that
          // succeeded.
          layout.slots[bucket[i]] = placed[i];
          used[placed[i]] = true;
        }
      }
    }
    if (!found)
      return std::nullopt;
  }
  return layout;
}

} // namespace

Result<ChdLayout> build_chd(std::span<const std::string> keys) {
  if (keys.empty())
    return Failure{"Couldn't build the asset table: there are no files"};
  // Key indexes and slots are stored as 32-bit numbers.
  if (keys.size() > UINT32_MAX)
    return Failure{
        fmt::format("Couldn't build the asset table: {} files are too many", keys.size())};

  // Sorts views rather than the keys themselves, since slots[i] must refer to the caller's
  // keys[i]. Sorting brings duplicates together; they would hash alike under every hash key and
  // could never be placed apart.
  std::vector<std::string_view> sorted(keys.begin(), keys.end());
  std::sort(sorted.begin(), sorted.end());
  if (const auto twin = std::adjacent_find(sorted.begin(), sorted.end()); twin != sorted.end())
    return Failure{fmt::format("Couldn't build the asset table: the key {} appears twice", *twin)};

  std::uint64_t state = k_seed;
  for (int attempt = 0; attempt < k_max_hash_keys; ++attempt) {
    const std::uint64_t hash_key = splitmix64(state);
    std::optional<ChdLayout> layout = try_layout(keys, hash_key);
    if (!layout)
      continue;
    // The lookup itself must find every key where it was placed.
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (shell::perfect_hash_index(keys[i], hash_key, layout->displacements, keys.size()) !=
          layout->slots[i])
        return Failure{fmt::format("Couldn't build the asset table: {} is not found where it was "
                                   "placed",
                                   keys[i])};
    }
    return std::move(*layout);
  }
  return Failure{
      fmt::format("Couldn't build the asset table: none of {} hash keys places all {} keys",
                  k_max_hash_keys, keys.size())};
}

} // namespace assetgen
