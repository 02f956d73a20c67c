/*
 * Builds JSON text by appending to a string the caller owns, and checks text that is already JSON
 * before it goes in unquoted. String output copies runs of ordinary ASCII whole and leaves that
 * path only for an escape or a multi-byte sequence. The bracket check changes nothing and keeps
 * just a stack of expected closers. No state survives between calls.
 */
#include "json_text.h"

#include "shell/command.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace shell::sql {

namespace {

constexpr std::string_view k_replacement = "\xEF\xBF\xBD";

bool continuation(unsigned char byte) {
  return (byte & 0xC0U) == 0x80U;
}

// Length of the well-formed UTF-8 sequence at `at` (Unicode table 3-7), or 0.
std::size_t sequence_length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const std::size_t left = text.size() - at;
  const unsigned char lead = byte(0);
  // C0 and C1 could only start overlong forms, so two-byte leads begin at C2. A stray continuation
  // byte matches no range and gives 0.
  if (lead >= 0xC2 && lead <= 0xDF)
    return left >= 2 && continuation(byte(1)) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    // The length is tested first, so a sequence cut off by the end of the text is never read past
    // it.
    if (left < 3 || !continuation(byte(1)) || !continuation(byte(2)))
      return 0;
    if (lead == 0xE0 && byte(1) < 0xA0)
      return 0; // overlong
    if (lead == 0xED && byte(1) > 0x9F)
      return 0; // surrogate
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (left < 4 || !continuation(byte(1)) || !continuation(byte(2)) || !continuation(byte(3)))
      return 0;
    if (lead == 0xF0 && byte(1) < 0x90)
      return 0; // overlong
    if (lead == 0xF4 && byte(1) > 0x8F)
      return 0; // beyond U+10FFFF
    return 4;
  }
  return 0;
}

bool plain(unsigned char byte) {
  return byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\';
}

void append_escape(std::string& out, unsigned char byte) {
  switch (byte) {
  case '"':
    out += "\\\"";
    return;
  case '\\':
    out += "\\\\";
    return;
  case '\b':
    out += "\\b";
    return;
  case '\f':
    out += "\\f";
    return;
  case '\n':
    out += "\\n";
    return;
  case '\r':
    out += "\\r";
    return;
  case '\t':
    out += "\\t";
    return;
  default:
    break;
  }
  constexpr std::string_view digits = "0123456789abcdef";
  out += "\\u00";
  out += digits[byte >> 4U];
  out += digits[byte & 0x0FU];
}

} // namespace

void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t run = at;
    while (run < text.size() && plain(static_cast<unsigned char>(text[run])))
      ++run;
    out.append(text, at, run - at);
    at = run;
    if (at == text.size())
      break;
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      append_escape(out, byte);
      ++at;
      continue;
    }
    const std::size_t length = sequence_length(text, at);
    // Only one byte is dropped, so the following bytes are examined afresh: E2 82 41 gives two
    // replacements and then "A".
    if (length == 0) {
      out += k_replacement;
      ++at;
      continue;
    }
    out.append(text, at, length);
    at += length;
  }
  out += '"';
}

void append_json_integer(std::string& out, std::int64_t value) {
  // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run out
  // of room.
  std::array<char, 24> buffer{};
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out.append(buffer.data(), result.ptr);
}

void append_json_real(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  std::array<char, 32> buffer{};
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out.append(buffer.data(), result.ptr);
}

bool one_json_container(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  const char* at = text.data();
  const char* end = at + text.size();
  while (at < end && space(*at))
    ++at;
  while (end > at && space(end[-1]))
    --end;
  if (at == end || (*at != '{' && *at != '['))
    return false;
  // The closers still owed, innermost last: "[}" is no container.
  std::string open;
  while (at < end) {
    const char c = *at++;
    if (c == '"') {
      at = skip_json_string(at, end);
      if (!at)
        return false;
      continue;
    }
    if (c == '{' || c == '[') {
      open.push_back(c == '{' ? '}' : ']');
    } else if (c == '}' || c == ']') {
      // The stack is never empty here: the first character was an opener, and the loop returns as
      // soon as the last closer is popped.
      if (open.back() != c)
        return false;
      open.pop_back();
      // Trailing space was trimmed above, so "{} " passes, while "{} {}" closes early and fails.
      if (open.empty())
        return at == end;
    }
  }
  // The text ended with brackets still open, as in "[[1]".
  return false;
}

} // namespace shell::sql
