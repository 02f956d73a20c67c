/*
 * Reduces a URI to its scheme and authority and compares that with the app's origin as exact text,
 * so letter case and a port both count.
 */
#include "origin.h"

#include <fmt/format.h>

namespace shell {

std::string origin_of(std::string_view uri) {
  auto scheme_end = uri.find("://");
  if (scheme_end == std::string_view::npos || scheme_end == 0)
    return "null";
  auto authority_start = scheme_end + 3;
  // Cutting at the first of these keeps an "@" in a path or query from being taken for the end of
  // credentials.
  auto authority_end = uri.find_first_of("/?#", authority_start);
  auto authority = uri.substr(authority_start, authority_end == std::string_view::npos
                                                   ? std::string_view::npos
                                                   : authority_end - authority_start);
  // Credentials never belong to an origin.
  if (auto at = authority.rfind('@'); at != std::string_view::npos)
    authority = authority.substr(at + 1);
  if (authority.empty())
    return "null";
  return fmt::format("{}://{}", uri.substr(0, scheme_end), authority);
}

bool is_app_uri(std::string_view uri) {
  return origin_of(uri) == k_app_origin;
}

} // namespace shell
