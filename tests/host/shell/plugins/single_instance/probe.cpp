// A launch of its own for the guard's tests: `probe <folder> [args...]`.
// The first of several becomes the running instance: it prints "primary",
// then one line per hand-over ("hand-over <cwd> <argument count>"), and ends
// when its standard input closes. Every other hands its arguments over,
// prints "secondary" and exits 0; a failure is printed to stderr, exit 1.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <mutex>

#include "guard.h"

using namespace shell::instance_guard;

int main(int argc, char** argv) {
  if (argc < 2)
    return 2;
  std::filesystem::path folder = argv[1];
  std::mutex output;
  // Held until "primary" is printed: a launch racing this one may hand over
  // as soon as the guard listens, and its line must not come first.
  std::unique_lock first_line(output);
  auto claimed = claim(folder, "com.tevarion.app", [&](const HandOver& hand_over) {
    std::lock_guard lock(output);
    std::printf("hand-over %s %zu\n", hand_over.cwd.c_str(), hand_over.arguments.size());
    std::fflush(stdout);
  });
  if (!claimed.ok()) {
    std::fprintf(stderr, "%s\n", claimed.error().message.c_str());
    return 1;
  }
  if (claimed.value().primary) {
    std::printf("primary\n");
    std::fflush(stdout);
    first_line.unlock();
    char byte = 0;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
  }
  first_line.unlock();
  HandOver launch{std::vector<std::string>(argv + 2, argv + argc),
                  std::filesystem::current_path().string()};
  auto handed = hand_over_to_primary(folder, "com.tevarion.app", launch);
  if (!handed.ok()) {
    std::fprintf(stderr, "%s\n", handed.error().message.c_str());
    return 1;
  }
  std::printf("secondary\n");
  return 0;
}
