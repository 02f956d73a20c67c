/*
 * Command line entry point: reads flag and value pairs into Options, runs generate() and reports
 * the outcome. The exit code is 2 for wrong usage, 1 for a failed run and 0 on success.
 */
#include "assetgen.h"

#include <fmt/format.h>

#include <cstdio>
#include <string_view>

namespace {

constexpr std::string_view k_usage = "usage: assetgen --input DIR --output DIR [--name ns::fn]\n";

} // namespace

int main(int argc, char** argv) {
  assetgen::Options options;
  bool has_input = false;
  bool has_output = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view flag = argv[i];
    // Checked before the flag is recognized, so any last argument without a partner is reported as
    // lacking a value.
    if (i + 1 >= argc) {
      fmt::print(stderr, "assetgen: {} needs a value\n{}", flag, k_usage);
      return 2;
    }
    // Consumes the value, so the loop moves on by two. A repeated flag overwrites the earlier
    // value.
    const std::string_view value = argv[++i];
    if (flag == "--input") {
      options.input = value;
      has_input = true;
    } else if (flag == "--output") {
      options.output = value;
      has_output = true;
    } else if (flag == "--name") {
      options.name = value;
    } else {
      fmt::print(stderr, "assetgen: unknown option {}\n{}", flag, k_usage);
      return 2;
    }
  }
  if (!has_input || !has_output) {
    fmt::print(stderr, "{}", k_usage);
    return 2;
  }

  const assetgen::Result<assetgen::Summary> summary = assetgen::generate(options);
  if (!summary.ok()) {
    fmt::print(stderr, "assetgen: {}\n", summary.error());
    return 1;
  }
  fmt::print("{}\n", assetgen::summary_line(summary.value()));
  return 0;
}
