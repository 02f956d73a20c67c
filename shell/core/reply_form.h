#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// How a command's JSON reply crosses to the page. The engine turns a value
// into its transfer form one JSON value at a time on the main thread, so a
// reply of many small values goes faster as one string the page parses; a
// reply of few large values (whole records) goes faster as a value, which
// saves the page's parse of large strings.
enum class ReplyForm : std::uint8_t { Value, Text };

// Bytes of reply per JSON value at and above which the value form wins.
inline constexpr std::size_t k_value_form_bytes_per_value = 1024;

// Only an object or array may cross as a value: every reply that reaches the
// page as a string is then JSON text to parse, so a command's own string
// value is never mistaken for one.
[[nodiscard]] ReplyForm
reply_form(std::string_view json_text,
           std::size_t bytes_per_value = k_value_form_bytes_per_value) noexcept;

// A large reply crosses in pieces the page asks for together, so the host
// makes the next while the page parses the last. Only an array is cut,
// between its elements; each piece is an array of its own.
inline constexpr std::size_t k_reply_piece_bytes = std::size_t{1} << 20;

// The pieces of the top-level array `json_text`, each about `piece_bytes`
// long (an element longer than that is a piece alone), which joined in order
// hold its elements; empty when the text is no array, would make fewer than
// two pieces, or its brackets do not pair up.
[[nodiscard]] std::vector<std::string> split_json_array(std::string_view json_text,
                                                        std::size_t piece_bytes);

// A reply cut at the array with the most text outside its longest element,
// wherever it sits (the cases of the one suite a select returned): the reply
// with that array left empty, the array's pieces, and the way to it from the
// top as JSON (keys and indexes).
struct SplitReply {
  std::string path_json;
  std::string skeleton;
  std::vector<std::string> pieces;
};
[[nodiscard]] std::optional<SplitReply> split_json_reply(std::string_view json_text,
                                                         std::size_t piece_bytes);

} // namespace shell
