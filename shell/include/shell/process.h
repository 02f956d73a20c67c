#pragma once

#include <string>
#include <vector>

namespace shell {

// This process's command line, the program's name first.
std::vector<std::string> this_process_arguments();

} // namespace shell
