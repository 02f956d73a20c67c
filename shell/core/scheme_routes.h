#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

// Routes of the page script on the app's scheme, besides the assets: dropped
// files, commands that carry raw bytes, and byte replies waiting to be fetched.
inline constexpr std::string_view k_drop_list_path = "/__tevarion/drop";
inline constexpr std::string_view k_ipc_path = "/__tevarion/ipc";
inline constexpr std::string_view k_reply_path = "/__tevarion/reply";

// What one request to the app's scheme asks for.
struct SchemeRoute {
  enum class Kind : std::uint8_t {
    Asset,       // `path`: the request's path with its query and fragment
    Command,     // a command whose argument is the request body
    ByteReply,   // `id`: a byte reply waiting to be fetched
    DropList,    // the files of the last drop
    DroppedFile, // `id`: the drop, `index`: the file in it
    NotFound,    // another origin, or a route with a malformed rest
  };
  Kind kind = Kind::NotFound;
  std::string path;
  std::string id;
  std::size_t index = 0;
};

[[nodiscard]] SchemeRoute classify_scheme_request(std::string_view uri);

// A file's place in a drop, as its URL names it: decimal digits only.
[[nodiscard]] std::optional<std::size_t> parse_drop_index(std::string_view text);

} // namespace shell
