/*
 * Maps a request URI to the kind of answer it needs: a command, a byte reply, a drop list, a
 * dropped file or an asset. URIs of another origin are not found, fixed paths are compared next,
 * and what is left over becomes an asset. The helpers pass views into the URI, and the route keeps
 * its own copies of the id and path.
 */
#include "scheme_routes.h"

#include <charconv>

#include "origin.h"

namespace shell {

namespace {

// The path, query and fragment of an app URI, or nothing for another origin.
std::optional<std::string_view> app_path_of(std::string_view uri) {
  if (!is_app_uri(uri))
    return std::nullopt;
  // is_app_uri holds only for a URI with "://" in it, so find cannot return npos here.
  auto authority_start = uri.find("://") + 3;
  auto path_start = uri.find_first_of("/?#", authority_start);
  return path_start == std::string_view::npos ? std::string_view{} : uri.substr(path_start);
}

// What follows "<route>/" in `path`, if `path` is below `route`.
std::optional<std::string_view> below(std::string_view path, std::string_view route) {
  // The size test comes first so that the index stays in range, and the slash test keeps a longer
  // name that merely begins with the route from matching.
  if (path.size() <= route.size() || !path.starts_with(route) || path[route.size()] != '/')
    return std::nullopt;
  return path.substr(route.size() + 1);
}

SchemeRoute route_of(SchemeRoute::Kind kind) {
  SchemeRoute route;
  route.kind = kind;
  return route;
}

} // namespace

std::optional<std::size_t> parse_drop_index(std::string_view text) {
  if (text.empty())
    return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9')
      return std::nullopt;
  }
  std::size_t index = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
  // Only digits get this far, so a failure here means the number does not fit in size_t.
  if (error != std::errc{} || end != text.data() + text.size())
    return std::nullopt;
  return index;
}

SchemeRoute classify_scheme_request(std::string_view uri) {
  auto path = app_path_of(uri);
  if (!path)
    return route_of(SchemeRoute::Kind::NotFound);
  auto bare = path->substr(0, path->find_first_of("?#"));
  if (bare == k_ipc_path)
    return route_of(SchemeRoute::Kind::Command);
  if (bare == k_drop_list_path)
    return route_of(SchemeRoute::Kind::DropList);
  if (auto id = below(bare, k_reply_path)) {
    auto route = route_of(SchemeRoute::Kind::ByteReply);
    route.id = std::string(*id);
    return route;
  }
  if (auto rest = below(bare, k_drop_list_path)) {
    // The id ends at the first slash: "a/3" gives id "a" and index 3, while "a/b/3" leaves "b/3",
    // which is no index.
    auto slash = rest->find('/');
    if (slash == std::string_view::npos)
      return route_of(SchemeRoute::Kind::NotFound);
    auto index = parse_drop_index(rest->substr(slash + 1));
    if (!index)
      return route_of(SchemeRoute::Kind::NotFound);
    auto route = route_of(SchemeRoute::Kind::DroppedFile);
    route.id = std::string(rest->substr(0, slash));
    route.index = *index;
    return route;
  }
  auto route = route_of(SchemeRoute::Kind::Asset);
  // The asset keeps its query and fragment; bare served only for the comparisons.
  route.path = std::string(*path);
  return route;
}

} // namespace shell
