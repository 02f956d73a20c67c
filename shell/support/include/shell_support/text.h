#pragma once

#include <string>
#include <string_view>

namespace shell::support {

// Whether "+" in a query means a space (form encoding) or itself.
enum class PlusSign { Literal, Space };

namespace detail {
inline int hex_digit(char c) noexcept {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}
} // namespace detail

// "%" and two hex digits become that byte; anything else, a lone "%"
// included, stays as it is. The result may be any bytes, not only UTF-8.
inline std::string percent_decode(std::string_view text, PlusSign plus = PlusSign::Literal) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = detail::hex_digit(text[i + 1]);
      const int low = detail::hex_digit(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(plus == PlusSign::Space && text[i] == '+' ? ' ' : text[i]);
  }
  return out;
}

// Well-formed UTF-8, which the standard's decoder reads without a single
// replacement: no overlong forms, no surrogates, nothing past U+10FFFF.
inline bool is_utf8(std::string_view bytes) noexcept {
  const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = at + bytes.size();
  while (at < end) {
    const unsigned byte = *at;
    if (byte <= 0x7F) {
      ++at;
      continue;
    }
    int needed = 0;
    unsigned lower = 0x80;
    unsigned upper = 0xBF;
    if (byte >= 0xC2 && byte <= 0xDF) {
      needed = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      needed = 2;
      lower = byte == 0xE0 ? 0xA0 : 0x80;
      upper = byte == 0xED ? 0x9F : 0xBF;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      needed = 3;
      lower = byte == 0xF0 ? 0x90 : 0x80;
      upper = byte == 0xF4 ? 0x8F : 0xBF;
    } else {
      return false;
    }
    if (end - at <= needed)
      return false;
    if (at[1] < lower || at[1] > upper)
      return false;
    for (int i = 2; i <= needed; ++i) {
      if (at[i] < 0x80 || at[i] > 0xBF)
        return false;
    }
    at += needed + 1;
  }
  return true;
}

} // namespace shell::support
