/*
 * Turns base64 text into raw bytes, or into an error that names the offending offset or length.
 * decode_base64 first checks every character, the total length and the place of the padding, so
 * the loop that gathers bits can use sextet without testing for -1.
 */
#include <fmt/format.h>

#include "tevarion/http_proxy.h"

namespace tevarion {

namespace {

int sextet(char c) {
  if (c >= 'A' && c <= 'Z')
    return c - 'A';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 26;
  if (c >= '0' && c <= '9')
    return c - '0' + 52;
  if (c == '+')
    return 62;
  if (c == '/')
    return 63;
  return -1;
}

} // namespace

shell::Result<std::string> decode_base64(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '=' && sextet(text[i]) < 0)
      return shell::make_error(fmt::format("invalid byte 0x{:02X} at offset {}",
                                           static_cast<unsigned char>(text[i]), i));
  }
  if (text.size() % 4 != 0)
    return shell::make_error(fmt::format("invalid length {}: not a multiple of 4", text.size()));
  std::size_t padding = 0;
  while (padding < text.size() && text[text.size() - 1 - padding] == '=')
    ++padding;
  std::size_t first_pad = text.find('=');
  // The first = must open the closing run: QQ=A has no closing run yet has a = at offset 2, so it
  // is refused.
  if (padding > 2 || (first_pad != std::string_view::npos && first_pad != text.size() - padding))
    return shell::make_error(fmt::format("invalid padding at offset {}", first_pad));

  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  std::size_t data = text.size() - padding;
  std::uint32_t buffer = 0;
  int bits = 0;
  for (std::size_t i = 0; i < data; ++i) {
    // QQ== puts 16 and 16 into the buffer as 1040; with 12 bits held, shifting by 4 yields byte 65
    // and leaves four zero bits. Bits that fall off the top were already written out.
    buffer = (buffer << 6) | static_cast<std::uint32_t>(sextet(text[i]));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  // The last character's unused low bits must be zero, or two texts would
  // decode to the same bytes.
  if (bits > 0 && (buffer & ((1u << bits) - 1)) != 0)
    return shell::make_error(
        fmt::format("non-zero unused bits in the last character at offset {}", data - 1));
  return bytes;
}

} // namespace tevarion
