#include "perfect_hash.h"
#include "siphash.h"

#include <shell/assets.h>

#include <brotli/decode.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

namespace shell {
namespace {

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const noexcept { BrotliDecoderDestroyInstance(state); }
};

// Input is handed to the decoder this much at a time: it returns when a piece
// is used up, with what it decoded from it, where with the whole stream it
// would go on until its window is full, which is the whole of a file smaller
// than the window.
constexpr std::size_t k_input_piece = std::size_t{16} * 1024;

// Bits of a stream, least significant first, as Brotli writes them.
class BitReader {
public:
  explicit BitReader(std::span<const unsigned char> bytes) : m_bytes(bytes) {}

  std::optional<std::uint32_t> take(unsigned count) {
    std::uint32_t value = 0;
    for (unsigned i = 0; i < count; ++i, ++m_position) {
      if (m_position / 8 >= m_bytes.size())
        return std::nullopt;
      const unsigned bit = (m_bytes[m_position / 8] >> (m_position % 8)) & 1U;
      value |= static_cast<std::uint32_t>(bit) << i;
    }
    return value;
  }

private:
  std::span<const unsigned char> m_bytes;
  std::size_t m_position = 0;
};

// The window size code of the stream header: 1, 4 or 7 bits. Only the
// large-window code, which a standard stream never holds, is refused.
bool skip_window_bits(BitReader& bits) {
  const auto first = bits.take(1);
  if (!first || *first == 0)
    return first.has_value();
  const auto wide = bits.take(3);
  if (!wide || *wide != 0)
    return wide.has_value();
  const auto narrow = bits.take(3);
  return narrow && *narrow != 1;
}

} // namespace

std::optional<std::size_t> brotli_declared_size(std::span<const unsigned char> stream) noexcept {
  BitReader bits{stream};
  if (!skip_window_bits(bits))
    return std::nullopt;
  const auto is_last = bits.take(1);
  if (!is_last || *is_last == 0)
    return std::nullopt;
  const auto is_last_empty = bits.take(1);
  if (!is_last_empty)
    return std::nullopt;
  if (*is_last_empty == 1)
    return 0;
  const auto nibbles = bits.take(2);
  // Code 3 is a metadata block, which a last one cannot be.
  if (!nibbles || *nibbles == 3)
    return std::nullopt;
  const auto length_minus_one = bits.take(4 * (*nibbles + 4));
  if (!length_minus_one)
    return std::nullopt;
  return std::size_t{*length_minus_one} + 1;
}

struct AssetReader::Decoder {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> state{
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)};
};

AssetReader::AssetReader(std::span<const unsigned char> stream)
    : m_decoder(std::make_unique<Decoder>()), m_next(stream.data()),
      m_end(stream.data() + stream.size()), m_size(brotli_declared_size(stream)) {
  if (!m_decoder->state)
    m_state = State::Corrupt;
}

AssetReader::AssetReader(AssetReader&&) noexcept = default;
AssetReader& AssetReader::operator=(AssetReader&&) noexcept = default;
AssetReader::~AssetReader() = default;

std::optional<std::size_t> AssetReader::read(std::span<char> out) {
  std::size_t written = 0;
  while (m_state == State::Decoding && written < out.size()) {
    std::size_t available_in = std::min(k_input_piece, static_cast<std::size_t>(m_end - m_next));
    std::size_t available_out = out.size() - written;
    auto* next_out = reinterpret_cast<std::uint8_t*>(out.data() + written);
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        m_decoder->state.get(), &available_in, &m_next, &available_out, &next_out, nullptr);
    written = out.size() - available_out;
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      m_state = m_next == m_end ? State::Done : State::Corrupt;
    } else if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) {
      if (m_next == m_end)
        m_state = State::Corrupt;
      else if (written > 0)
        break;
    } else if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
      m_state = State::Corrupt;
    }
  }
  if (m_state == State::Corrupt)
    return std::nullopt;
  m_produced += written;
  return written;
}

bool AssetReader::append_rest(std::string& out) {
  std::size_t filled = out.size();
  for (;;) {
    if (filled == out.size()) {
      // The declared size plus one byte, in which the decoder finds its
      // stream's end; without a size, doubling.
      const std::size_t more = m_size && *m_size >= m_produced
                                   ? *m_size - m_produced + 1
                                   : std::max(out.size(), std::size_t{64} * 1024);
      out.resize(filled + more);
    }
    const std::optional<std::size_t> count = read({out.data() + filled, out.size() - filled});
    if (!count)
      return false;
    if (*count == 0) {
      out.resize(filled);
      return true;
    }
    filled += *count;
  }
}

namespace {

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

std::optional<AssetReader> AssetTable::open(std::string_view key) const {
  const AssetEntry* entry = assets.find(key);
  if (entry == nullptr)
    return std::nullopt;
  return AssetReader{entry->data};
}

std::optional<std::string> AssetTable::get(std::string_view key) const {
  std::optional<AssetReader> reader = open(key);
  std::string out;
  if (!reader || !reader->append_rest(out))
    return std::nullopt;
  return out;
}

} // namespace shell
