/*
 * Makes the sign-in's random secrets and puts values into the text forms that OAuth requests need.
 * Random bytes go through base64url to become the verifier and the state, and code_challenge
 * hashes the verifier for the authorization URL. Two escapers share append_escaped but not their
 * byte sets: percent_encode serves the query of the authorization URL, form_escape the form body.
 * The OpenSSL functions are reached through shell::support::crypto(), whose exceptions
 * random_bytes turns into an error.
 */
#include <array>
#include <exception>
#include <fmt/format.h>

#include "shell_support/openssl.h"
#include "tevarion/google_auth.h"

namespace tevarion::google_auth {

namespace {

constexpr std::string_view k_base64url_alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::string_view k_hex_digits = "0123456789ABCDEF";

bool is_alnum(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Writes the high four bits, then the low four: '/' is 0x2F and gives %2F. The parameter is
// unsigned because a negative char would index outside the digits.
void append_escaped(std::string& out, unsigned char c) {
  out += '%';
  out += k_hex_digits[c >> 4];
  out += k_hex_digits[c & 0x0F];
}

// The form serializer's byte set: alphanumerics and * - . _ stay, a blank
// becomes "+".
std::string form_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    // Unlike in percent_encode, * stays and ~ is escaped: "a b~" gives a+b%7E here and a%20b~
    // there.
    if (is_alnum(c) || c == '*' || c == '-' || c == '.' || c == '_')
      out += ch;
    else if (c == ' ')
      out += '+';
    else
      append_escaped(out, c);
  }
  return out;
}

} // namespace

shell::Result<std::string> random_bytes(std::size_t count) {
  const shell::support::CryptoApi* crypto = nullptr;
  try {
    crypto = &shell::support::crypto();
  } catch (const std::exception& e) {
    return shell::make_error(fmt::format("no secure random bytes: {}", e.what()));
  }
  std::string bytes(count, '\0');
  // Only a result of 1 means the buffer was filled; on anything else the bytes are discarded and
  // OpenSSL's error text is returned.
  if (crypto->rand_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) !=
      1) {
    std::array<char, 256> text{};
    crypto->err_error_string_n(crypto->err_get_error(), text.data(), text.size());
    return shell::make_error(fmt::format("no secure random bytes: {}", text.data()));
  }
  return bytes;
}

std::string base64url(std::string_view bytes) {
  std::string out;
  // The exact unpadded length, rounded up: 64 bytes give (256 + 2) / 3 = 86.
  out.reserve((bytes.size() * 4 + 2) / 3);
  std::size_t i = 0;
  auto at = [&](std::size_t index) { return static_cast<unsigned char>(bytes[index]); };
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t group = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
    out += k_base64url_alphabet[(group >> 18) & 0x3F];
    out += k_base64url_alphabet[(group >> 12) & 0x3F];
    out += k_base64url_alphabet[(group >> 6) & 0x3F];
    out += k_base64url_alphabet[group & 0x3F];
  }
  std::size_t rest = bytes.size() - i;
  if (rest == 0)
    return out;
  // One or two bytes are left; the missing low bits are zero and no '=' is added. The two bytes
  // "Ma" (0x4D 0x61) make 0x4D6100, read as 19, 22 and 4, which is TWE.
  std::uint32_t group = at(i) << 16;
  if (rest == 2)
    group |= at(i + 1) << 8;
  out += k_base64url_alphabet[(group >> 18) & 0x3F];
  out += k_base64url_alphabet[(group >> 12) & 0x3F];
  if (rest == 2)
    out += k_base64url_alphabet[(group >> 6) & 0x3F];
  return out;
}

// Hashes the verifier's base64url text, not the random bytes behind it, since the server repeats
// the hash on the text it receives. The 32-byte digest gives 43 characters.
std::string code_challenge(std::string_view verifier) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  shell::support::crypto().sha256(reinterpret_cast<const unsigned char*>(verifier.data()),
                                  verifier.size(), digest.data());
  return base64url(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

std::string percent_encode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (is_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~')
      out += ch;
    else
      append_escaped(out, c);
  }
  return out;
}

std::string form_encode(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    if (!out.empty())
      out += '&';
    out += form_escape(name);
    out += '=';
    out += form_escape(value);
  }
  return out;
}

std::string authorization_url(std::string_view endpoint, std::string_view client_id,
                              std::string_view redirect_uri, std::string_view challenge,
                              std::string_view state) {
  // The endpoint goes in unescaped and must carry no query of its own; the spaces in the scope
  // become %20.
  return fmt::format("{}?client_id={}&redirect_uri={}&response_type=code&scope={}"
                     "&code_challenge={}&code_challenge_method=S256&state={}&access_type=online",
                     endpoint, percent_encode(client_id), percent_encode(redirect_uri),
                     percent_encode("openid email profile"), percent_encode(challenge),
                     percent_encode(state));
}

} // namespace tevarion::google_auth
