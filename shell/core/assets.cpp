#include "perfect_hash.h"
#include "siphash.h"

#include <shell/assets.h>

#include <brotli/decode.h>

#include <memory>

namespace shell {
namespace {

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const noexcept { BrotliDecoderDestroyInstance(state); }
};

// Decodes one complete stream; a truncated stream or bytes after its end count
// as corrupt.
std::optional<std::string> brotli_decompress(std::span<const unsigned char> data) {
  const std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder{
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)};
  if (!decoder)
    return std::nullopt;

  std::string out;
  std::size_t available_in = data.size();
  const std::uint8_t* next_in = data.data();
  for (;;) {
    // No output buffer of our own: the decoder's window is taken directly,
    // which saves a copy per chunk.
    std::size_t available_out = 0;
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, nullptr, nullptr);
    while (BrotliDecoderHasMoreOutput(decoder.get()) == BROTLI_TRUE) {
      std::size_t size = 0;
      const std::uint8_t* chunk = BrotliDecoderTakeOutput(decoder.get(), &size);
      out.append(reinterpret_cast<const char*>(chunk), size);
    }
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT)
      continue;
    if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0)
      return std::nullopt;
    return out;
  }
}

} // namespace

ChdHash chd_hash(std::string_view key, std::uint64_t hash_key) noexcept {
  const SipHash128 hash = siphash13_128(key, 0, hash_key);
  return {static_cast<std::uint32_t>(hash.first >> 32), static_cast<std::uint32_t>(hash.first),
          static_cast<std::uint32_t>(hash.second)};
}

std::uint32_t perfect_hash_index(std::string_view key, std::uint64_t hash_key,
                                 std::span<const Displacement> displacements,
                                 std::size_t entry_count) noexcept {
  if (displacements.empty() || entry_count == 0)
    return 0;
  const ChdHash hash = chd_hash(key, hash_key);
  return chd_slot(hash, displacements[hash.g % displacements.size()], entry_count);
}

std::optional<std::string> AssetTable::get(std::string_view key) const {
  const AssetEntry* entry = assets.find(key);
  if (entry == nullptr)
    return std::nullopt;
  return brotli_decompress(entry->data);
}

} // namespace shell
