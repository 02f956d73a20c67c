#pragma once

#include <shell/assets.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace shell {

// The three 32-bit parts of a key's hash that the lookup uses. The table
// generator places keys with these same functions, so lookup and layout cannot
// drift apart.
struct ChdHash {
  std::uint32_t g;
  std::uint32_t f1;
  std::uint32_t f2;
};

[[nodiscard]] ChdHash chd_hash(std::string_view key, std::uint64_t hash_key) noexcept;

[[nodiscard]] inline std::uint32_t chd_slot(const ChdHash& hash, Displacement displacement,
                                            std::size_t entry_count) noexcept {
  // Wrapping 32-bit arithmetic is part of the table format.
  const std::uint32_t mixed = displacement.d2 + hash.f1 * displacement.d1 + hash.f2;
  return static_cast<std::uint32_t>(mixed % entry_count);
}

} // namespace shell
