#pragma once

#include <string_view>

namespace shell {

// The version of this shell layer itself, apart from the application's.
inline constexpr std::string_view k_shell_version = "2.0.0-tevarion";

// How the running program was packaged: the Linux build is a Debian package.
inline constexpr std::string_view k_bundle_type = "deb";

} // namespace shell
