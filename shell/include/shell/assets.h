#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace shell {

// One embedded file: its absolute URL path and its bytes as one complete
// Brotli stream. Both point into read-only constants of the executable.
struct AssetEntry {
  std::string_view key;
  std::span<const unsigned char> data;
};

struct Displacement {
  std::uint32_t d1;
  std::uint32_t d2;
};

// A content-security-policy hash source, "'sha256-<base64>'".
struct CspHash {
  enum class Kind : std::uint8_t { Script, Style };
  Kind kind;
  std::string_view text;
};

struct PageHashes {
  std::string_view key;
  std::span<const CspHash> hashes;
};

// Compress-hash-displace perfect-hash map over SipHash-1-3 (key words 0 and
// `hash_key`). Every stored key lands on its own entry; an absent key lands on
// some entry too and is rejected by the key comparison.
template <typename Entry> struct PerfectHashMap {
  std::uint64_t hash_key = 0;
  std::span<const Displacement> displacements;
  std::span<const Entry> entries;

  [[nodiscard]] const Entry* find(std::string_view key) const noexcept;
};

// The position a key maps to, for a table of `entry_count` entries with the
// given displacements. Exposed for the generator and the tests.
[[nodiscard]] std::uint32_t perfect_hash_index(std::string_view key, std::uint64_t hash_key,
                                               std::span<const Displacement> displacements,
                                               std::size_t entry_count) noexcept;

template <typename Entry>
const Entry* PerfectHashMap<Entry>::find(std::string_view key) const noexcept {
  if (entries.empty() || displacements.empty())
    return nullptr;
  const Entry& entry = entries[perfect_hash_index(key, hash_key, displacements, entries.size())];
  return entry.key == key ? &entry : nullptr;
}

// The embedded web front end.
struct AssetTable {
  PerfectHashMap<AssetEntry> assets;
  std::span<const CspHash> global_hashes;
  PerfectHashMap<PageHashes> page_hashes;

  // The decompressed bytes of the entry whose key equals `key` exactly.
  [[nodiscard]] std::optional<std::string> get(std::string_view key) const;

  // Unmaps the pages of the stored streams from this process (the next get
  // maps them again from the executable's file), when they lie in a
  // read-only segment of one loaded object; a table over other memory is
  // left alone.
  void release_pages() const noexcept;
};

} // namespace shell
