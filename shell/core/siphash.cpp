/*
 * Computes keyed SipHash digests of a byte string, 64 or 128 bits wide. One templated routine,
 * absorb, sets up the state, mixes in the input eight bytes at a time and runs the first
 * finalisation. hash64 folds that state once; hash128 folds it, perturbs it and finalises again
 * for a second word. The public functions only pick the round counts, so both variants run the
 * same code.
 */
#include "siphash.h"

#include <bit>
#include <cstddef>

namespace shell {
namespace {

struct State {
  std::uint64_t v0;
  std::uint64_t v1;
  std::uint64_t v2;
  std::uint64_t v3;

  void round() noexcept {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }

  template <int Rounds> void rounds() noexcept {
    for (int i = 0; i < Rounds; ++i)
      round();
  }

  [[nodiscard]] std::uint64_t fold() const noexcept { return v0 ^ v1 ^ v2 ^ v3; }
};

// Builds the word from single bytes, so the result does not depend on the host's byte order or on
// alignment: bytes 01 02 give 0x0201. A count of 0 reads nothing and gives 0; a count above 8
// would shift too far.
std::uint64_t load_le(const unsigned char* bytes, std::size_t count) noexcept {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < count; ++i)
    word |= std::uint64_t{bytes[i]} << (8 * i);
  return word;
}

enum class Width : std::uint8_t { Bits64, Bits128 };

// Runs initialisation, compression and the first finalisation; the caller
// folds the state (and, for 128 bits, finalises a second time).
template <int CompressionRounds, int FinalRounds>
State absorb(std::string_view bytes, std::uint64_t k0, std::uint64_t k1, Width width) noexcept {
  State state{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
              k1 ^ 0x7465646279746573ULL};
  if (width == Width::Bits128)
    state.v1 ^= 0xee;

  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  // For 13 bytes this is 8, leaving a tail of 5.
  const std::size_t whole = bytes.size() - bytes.size() % 8;
  auto compress = [&state](std::uint64_t word) {
    state.v3 ^= word;
    state.rounds<CompressionRounds>();
    state.v0 ^= word;
  };
  for (std::size_t offset = 0; offset < whole; offset += 8)
    compress(load_le(data + offset, 8));
  // This block is compressed even for empty input. The tail has at most 7 bytes, so the top byte
  // is free for the length modulo 256.
  compress(load_le(data + whole, bytes.size() - whole) |
           (std::uint64_t{bytes.size() & 0xff} << 56));

  state.v2 ^= width == Width::Bits128 ? 0xee : 0xff;
  state.rounds<FinalRounds>();
  return state;
}

template <int CompressionRounds, int FinalRounds>
std::uint64_t hash64(std::string_view bytes, std::uint64_t k0, std::uint64_t k1) noexcept {
  return absorb<CompressionRounds, FinalRounds>(bytes, k0, k1, Width::Bits64).fold();
}

template <int CompressionRounds, int FinalRounds>
SipHash128 hash128(std::string_view bytes, std::uint64_t k0, std::uint64_t k1) noexcept {
  State state = absorb<CompressionRounds, FinalRounds>(bytes, k0, k1, Width::Bits128);
  // Must be taken before the state is changed for the second word.
  const std::uint64_t first = state.fold();
  state.v1 ^= 0xdd;
  state.rounds<FinalRounds>();
  return {first, state.fold()};
}

} // namespace

std::uint64_t siphash13_64(std::string_view bytes, std::uint64_t k0, std::uint64_t k1) noexcept {
  return hash64<1, 3>(bytes, k0, k1);
}

SipHash128 siphash13_128(std::string_view bytes, std::uint64_t k0, std::uint64_t k1) noexcept {
  return hash128<1, 3>(bytes, k0, k1);
}

std::uint64_t siphash24_64(std::string_view bytes, std::uint64_t k0, std::uint64_t k1) noexcept {
  return hash64<2, 4>(bytes, k0, k1);
}

SipHash128 siphash24_128(std::string_view bytes, std::uint64_t k0, std::uint64_t k1) noexcept {
  return hash128<2, 4>(bytes, k0, k1);
}

} // namespace shell
