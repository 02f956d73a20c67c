#pragma once

#include <cstdint>
#include <string_view>

namespace shell {

// The two 64-bit words of a 128-bit SipHash result, in output order.
struct SipHash128 {
  std::uint64_t first;
  std::uint64_t second;

  friend bool operator==(const SipHash128&, const SipHash128&) = default;
};

// SipHash-1-3 under the key (k0, k1), the words read little-endian from the
// 16 key bytes.
[[nodiscard]] std::uint64_t siphash13_64(std::string_view bytes, std::uint64_t k0,
                                         std::uint64_t k1) noexcept;
[[nodiscard]] SipHash128 siphash13_128(std::string_view bytes, std::uint64_t k0,
                                       std::uint64_t k1) noexcept;

// SipHash-2-4 shares everything but the round counts; it exists so the shared
// code can be checked against the vectors published with the algorithm.
[[nodiscard]] std::uint64_t siphash24_64(std::string_view bytes, std::uint64_t k0,
                                         std::uint64_t k1) noexcept;
[[nodiscard]] SipHash128 siphash24_128(std::string_view bytes, std::uint64_t k0,
                                       std::uint64_t k1) noexcept;

} // namespace shell
