#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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

// Decodes one stored stream piece by piece, so the first bytes of a large
// file can go out long before its last ones are decoded.
class AssetReader {
public:
  explicit AssetReader(std::span<const unsigned char> stream);
  AssetReader(AssetReader&&) noexcept;
  AssetReader& operator=(AssetReader&&) noexcept;
  ~AssetReader();

  // The decoded size, when the stream says it before its data: one that is
  // a single last meta-block does, as most of the generator's are.
  [[nodiscard]] std::optional<std::size_t> size() const noexcept { return m_size; }

  // Fills the front of `out` (never empty) with the next decoded bytes and
  // says how many; it may stop short of filling it, to hand over what is
  // decoded so far. 0 at the end of the stream; nothing once the stream
  // has proved corrupt (truncated, or followed by more bytes).
  [[nodiscard]] std::optional<std::size_t> read(std::span<char> out);

  [[nodiscard]] bool at_end() const noexcept { return m_state == State::Done; }

  // How much of the stored stream is not decoded yet: what the rest will
  // cost, roughly, since decoding runs at a steady rate of stored bytes.
  [[nodiscard]] std::size_t stored_left() const noexcept {
    return static_cast<std::size_t>(m_end - m_next);
  }

  // Appends every byte not read yet to `out`, in one allocation when the
  // size is known; false when the stream is corrupt.
  [[nodiscard]] bool append_rest(std::string& out);

private:
  struct Decoder;
  enum class State : std::uint8_t { Decoding, Done, Corrupt };
  std::unique_ptr<Decoder> m_decoder;
  const unsigned char* m_next = nullptr;
  const unsigned char* m_end = nullptr;
  std::optional<std::size_t> m_size;
  std::size_t m_produced = 0;
  State m_state = State::Decoding;
};

// The decoded size that a Brotli stream declares in its first meta-block
// header, when that meta-block is the last one; nothing otherwise.
[[nodiscard]] std::optional<std::size_t>
brotli_declared_size(std::span<const unsigned char> stream) noexcept;

// The embedded web front end.
struct AssetTable {
  PerfectHashMap<AssetEntry> assets;
  std::span<const CspHash> global_hashes;
  PerfectHashMap<PageHashes> page_hashes;

  // The decompressed bytes of the entry whose key equals `key` exactly.
  [[nodiscard]] std::optional<std::string> get(std::string_view key) const;

  // A reader of the entry whose key equals `key` exactly.
  [[nodiscard]] std::optional<AssetReader> open(std::string_view key) const;

  // Unmaps the pages of the stored streams from this process (the next get
  // maps them again from the executable's file), when they lie in a
  // read-only segment of one loaded object; a table over other memory is
  // left alone.
  void release_pages() const noexcept;
};

} // namespace shell
