#pragma once

#include <string>
#include <string_view>

namespace shell {

// The origin of the application's own pages.
inline constexpr std::string_view k_app_origin = "tevarion://localhost";

// "scheme://host[:port]" of an absolute URI, or "null" when it has none.
std::string origin_of(std::string_view uri);

// Whether `uri` is of the application's own origin.
bool is_app_uri(std::string_view uri);

} // namespace shell
