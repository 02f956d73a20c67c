#include <cstring>
#include <string>

#include "tevarion/http_client.h"

namespace tevarion::http {

namespace {

// How a byte is written in a JSON string: itself, a two-character escape or
// \u00XX, as nlohmann::json writes it.
char short_escape(unsigned char byte) {
  switch (byte) {
  case '"':
    return '"';
  case '\\':
    return '\\';
  case '\b':
    return 'b';
  case '\f':
    return 'f';
  case '\n':
    return 'n';
  case '\r':
    return 'r';
  case '\t':
    return 't';
  default:
    return 0;
  }
}

std::size_t escaped_size(unsigned char byte) {
  if (short_escape(byte) != 0)
    return 2;
  return byte < 0x20 ? 6 : 1;
}

} // namespace

std::string wrap_json_string(std::string text, std::string_view before, std::string_view after) {
  const std::size_t size = text.size();
  std::size_t escaped = 0;
  for (char c : text)
    escaped += escaped_size(static_cast<unsigned char>(c));
  text.resize(before.size() + 1 + escaped + 1 + after.size());
  // Written back to front, each byte is read before its place is written:
  // the write position stays ahead of the read position by the opening quote
  // and `before` at least.
  char* out = text.data();
  std::size_t write = text.size() - after.size();
  std::memcpy(out + write, after.data(), after.size());
  out[--write] = '"';
  for (std::size_t read = size; read-- > 0;) {
    const auto byte = static_cast<unsigned char>(out[read]);
    if (const char escape = short_escape(byte)) {
      out[--write] = escape;
      out[--write] = '\\';
    } else if (byte < 0x20) {
      constexpr char k_hex[] = "0123456789abcdef";
      out[--write] = k_hex[byte & 0xF];
      out[--write] = k_hex[byte >> 4];
      for (char c : {'0', '0', 'u', '\\'})
        out[--write] = c;
    } else {
      out[--write] = static_cast<char>(byte);
    }
  }
  out[--write] = '"';
  std::memcpy(out, before.data(), before.size());
  return text;
}

} // namespace tevarion::http
