/*
 * Reads the running process's arguments from procfs, where a NUL byte ends each one; an unreadable
 * file gives an empty list.
 */
#include "shell/process.h"

#include <fstream>
#include <iterator>

namespace shell {

std::vector<std::string> this_process_arguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  for (std::size_t start = 0; start < all.size();) {
    auto end = all.find('\0', start);
    // A last argument without its NUL is still kept.
    if (end == std::string::npos)
      end = all.size();
    arguments.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return arguments;
}

} // namespace shell
