#include <benchmark/benchmark.h>

#include "asset_serving.h"
#include "tevarion/embedded_assets.h"

namespace {

// The file that costs most to serve: the largest once decompressed.
std::string_view largest_key(const shell::AssetTable& table) {
  std::string_view key;
  std::size_t largest = 0;
  for (const auto& entry : table.assets.entries) {
    auto bytes = table.get(entry.key);
    if (bytes && bytes->size() > largest) {
      largest = bytes->size();
      key = entry.key;
    }
  }
  return key;
}

void BM_ServeLargestAsset(benchmark::State& state) {
  const shell::AssetTable table = tevarion::embedded_assets();
  const std::string key(largest_key(table));
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto resolved = shell::resolve_asset(table, key);
    bytes = resolved->bytes.size();
    benchmark::DoNotOptimize(resolved);
  }
  state.SetLabel(key + " (" + std::to_string(bytes) + " bytes; budget 3 ms)");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ServeLargestAsset)->Unit(benchmark::kMillisecond);

void BM_LookupAbsentKey(benchmark::State& state) {
  const shell::AssetTable table = tevarion::embedded_assets();
  for (auto _ : state)
    benchmark::DoNotOptimize(table.assets.find("/no/such/file.js"));
}
BENCHMARK(BM_LookupAbsentKey);

} // namespace

BENCHMARK_MAIN();
