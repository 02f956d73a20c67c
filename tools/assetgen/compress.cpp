/*
 * Compresses files in parallel with Brotli. Threads take turns claiming the next file from a
 * shared atomic counter and write each result to that file's own place in the output, so results
 * keep the input order whatever the timing. If any file fails, the whole call fails and names one
 * file.
 */
#include "assetgen.h"

#include <brotli/encode.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>

namespace assetgen {
namespace {

// The highest quality Brotli offers, which trades compression time for size.
constexpr int k_quality = 11;
constexpr int k_window_bits = 22;

std::optional<std::string> brotli_compress(std::string_view bytes) {
  // The bound is 0 when the size would overflow, which is reported as a failure; empty input still
  // gets a small buffer.
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
  if (out.empty())
    return std::nullopt;
  // Goes in as the buffer's capacity and comes back as the length written.
  std::size_t size = out.size();
  const BROTLI_BOOL done =
      BrotliEncoderCompress(k_quality, k_window_bits, BROTLI_MODE_GENERIC, bytes.size(),
                            reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                            reinterpret_cast<std::uint8_t*>(out.data()));
  if (done != BROTLI_TRUE)
    return std::nullopt;
  out.resize(size);
  return out;
}

} // namespace

Result<std::vector<std::string>> compress_all(std::span<const SourceFile> files) {
  // The largest files go first so no thread is left with a big one at the end.
  std::vector<std::size_t> order(files.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [files](std::size_t a, std::size_t b) {
    return files[a].bytes.size() > files[b].bytes.size();
  });

  // Sized up front and never resized by the threads, so each can write its own element without a
  // lock.
  std::vector<std::string> out(files.size());
  std::atomic<std::size_t> next{0};
  std::mutex failure_mutex;
  std::optional<std::size_t> failed;
  auto work = [&] {
    for (std::size_t n = next++; n < order.size(); n = next++) {
      const std::size_t i = order[n];
      std::optional<std::string> compressed = brotli_compress(files[i].bytes);
      if (!compressed) {
        const std::lock_guard lock{failure_mutex};
        // Keeps the lowest failing index, so the file named in the error doesn't depend on which
        // thread failed first.
        failed = std::min(failed.value_or(i), i);
        continue;
      }
      out[i] = std::move(*compressed);
    }
  };

  // hardware_concurrency may return 0, hence the lower bound of 1. The upper bound avoids idle
  // threads: 3 files on 8 cores use 3.
  const std::size_t thread_count = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1,
                                                           std::max<std::size_t>(files.size(), 1));
  std::vector<std::jthread> threads;
  threads.reserve(thread_count - 1);
  for (std::size_t t = 1; t < thread_count; ++t)
    threads.emplace_back(work);
  // The calling thread takes a share too, which is why one thread fewer was started.
  work();
  // Destroying the jthreads joins them, so failed and out can be read below without the lock.
  threads.clear();

  if (failed)
    return Failure{
        fmt::format("Couldn't compress {}: the Brotli encoder failed", files[*failed].key)};
  return out;
}

} // namespace assetgen
