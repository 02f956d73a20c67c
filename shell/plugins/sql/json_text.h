#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Writing reply JSON straight into one string: a 1,000-row select would
// otherwise build a tree of values only to print it.
namespace shell::sql {

// Appends `text` as a JSON string. SQLite does not check that TEXT is UTF-8;
// a byte that does not start a valid sequence becomes U+FFFD, so the page
// always receives valid JSON.
void append_json_string(std::string& out, std::string_view text);
void append_json_integer(std::string& out, std::int64_t value);
// Shortest text that reads back as the same double; non-finite values, which
// JSON cannot carry, become null.
void append_json_real(std::string& out, double value);

// Whether `text` is one JSON object or array and nothing after it: its
// brackets pair up by kind and close exactly at its end (strings skipped).
// Checks no other syntax.
[[nodiscard]] bool one_json_container(std::string_view text);

} // namespace shell::sql
