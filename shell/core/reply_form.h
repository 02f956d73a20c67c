#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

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

} // namespace shell
