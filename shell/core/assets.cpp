#include "perfect_hash.h"
#include "siphash.h"

#include <shell/assets.h>

#include <brotli/decode.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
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

struct Span {
  std::uintptr_t from;
  std::uintptr_t to;
  bool read_only = false;
};

// Whether [from, to) lies in one loaded segment that is mapped read-only.
int check_segment(dl_phdr_info* info, std::size_t, void* data) {
  auto* span = static_cast<Span*>(data);
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD)
      continue;
    const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    if (span->from >= start && span->to <= start + segment.p_memsz) {
      span->read_only = (segment.p_flags & PF_W) == 0;
      return 1;
    }
  }
  return 0;
}

} // namespace

// A served file's pages stay mapped after the request, and the kernel maps
// its neighbours along with it; for constants of the executable dropping
// them costs nothing but a fresh mapping from the page cache next time.
// Writable or heap memory would lose its contents, hence the segment check.
void AssetTable::release_pages() const noexcept {
  const unsigned char* first = nullptr;
  const unsigned char* last = nullptr; // the last byte
  const std::less<> before;
  for (const auto& entry : assets.entries) {
    if (entry.data.empty())
      continue;
    if (!first || before(entry.data.data(), first))
      first = entry.data.data();
    if (!last || before(last, &entry.data.back()))
      last = &entry.data.back();
  }
  if (!first)
    return;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  Span span{(reinterpret_cast<std::uintptr_t>(first) + page - 1) / page * page,
            (reinterpret_cast<std::uintptr_t>(last) + 1) / page * page};
  if (span.from >= span.to)
    return;
  dl_iterate_phdr(check_segment, &span);
  if (!span.read_only)
    return;
  // NOLINTNEXTLINE(performance-no-int-to-ptr): page bounds of our own constants
  madvise(reinterpret_cast<void*>(span.from), span.to - span.from, MADV_DONTNEED);
}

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
