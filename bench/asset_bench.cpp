#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

#include "asset_serving.h"
#include "tevarion/embedded_assets.h"

namespace {

const shell::AssetTable& table() {
  static const shell::AssetTable assets = tevarion::embedded_assets();
  return assets;
}

// The file that costs most to serve: the one with the longest stream.
std::string largest_key() {
  std::string_view key;
  std::size_t largest = 0;
  for (const auto& entry : table().assets.entries) {
    if (entry.data.size() > largest) {
      largest = entry.data.size();
      key = entry.key;
    }
  }
  return std::string{key};
}

// The longest stream that is still decoded whole before its response starts.
std::string largest_whole_key() {
  std::string_view key;
  std::size_t largest = 0;
  for (const auto& entry : table().assets.entries) {
    const auto opened =
        shell::open_asset(table(), entry.key, shell::k_served_head, shell::k_decode_whole_below);
    if (opened && !opened->rest && entry.data.size() > largest) {
      largest = entry.data.size();
      key = entry.key;
    }
  }
  return std::string{key};
}

std::map<std::string, std::string> labels;

// What the request handler does before the response starts: the lookup and
// the head's decoding (the whole file where that is cheap).
void serve(benchmark::State& state, const std::string& key) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto opened =
        shell::open_asset(table(), key, shell::k_served_head, shell::k_decode_whole_below);
    bytes = opened->head.size();
    benchmark::DoNotOptimize(opened);
  }
  state.SetLabel(key + " (" + std::to_string(bytes) + " bytes decoded)");
}

void BM_StartLargestAsset(benchmark::State& state) {
  serve(state, largest_key());
}
BENCHMARK(BM_StartLargestAsset)->Unit(benchmark::kMillisecond);

void BM_StartLargestWholeAsset(benchmark::State& state) {
  serve(state, largest_whole_key());
}
BENCHMARK(BM_StartLargestWholeAsset)->Unit(benchmark::kMillisecond);

// Every byte of the largest file, as the engine has it once it read the
// response to its end.
void BM_DecodeLargestAssetWhole(benchmark::State& state) {
  const std::string key = largest_key();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto resolved = shell::resolve_asset(table(), key);
    bytes = resolved->bytes.size();
    benchmark::DoNotOptimize(resolved);
  }
  state.SetLabel(key + " (" + std::to_string(bytes) + " bytes)");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_DecodeLargestAssetWhole)->Unit(benchmark::kMillisecond);

void BM_LookupAbsentKey(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(table().assets.find("/no/such/file.js"));
}
BENCHMARK(BM_LookupAbsentKey);

// Google Benchmark's table, then each budgeted figure in the form the other
// benchmarks print.
class BudgetReporter : public benchmark::ConsoleReporter {
public:
  BudgetReporter() : ConsoleReporter(isatty(fileno(stdout)) != 0 ? OO_Color : OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      m_ms[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }

  void print_budgets() const {
    constexpr double budget_ms = 3.0;
    const auto line = [&](const char* what, const char* name) {
      const auto found = m_ms.find(name);
      if (found == m_ms.end())
        return;
      std::printf("%s: %.2f ms   [budget: ≤ %.0f ms] %s\n", what, found->second, budget_ms,
                  found->second <= budget_ms ? "ok" : "OVER BUDGET");
    };
    line("asset request, largest file, lookup + first 64 KiB decoded (the response starts; the "
         "rest is decoded as the engine reads it)",
         "BM_StartLargestAsset");
    line("asset request, largest file decoded whole before its response, lookup + Brotli decode",
         "BM_StartLargestWholeAsset");
    line("largest file, lookup + Brotli decode of every byte (the engine has the whole file)",
         "BM_DecodeLargestAssetWhole");
  }

private:
  std::map<std::string, double> m_ms;
};

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  BudgetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  reporter.print_budgets();
  return 0;
}
