/*
 * Replaces the values of query parameters named key or token with a fixed marker, so that a URL
 * can be shown in messages. redact_url walks the query pair by pair and asks is_secret about each
 * name, which compares a percent-decoded, lower-cased copy. The text around those values is copied
 * byte for byte, and the decoded form never reaches the output.
 */
#include <algorithm>
#include <cctype>
#include <string>

#include "tevarion/http_client.h"

namespace tevarion::http {

namespace {

constexpr std::string_view k_hidden = "[redacted]";

int hex_value(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

// The parameter name as a server reads it: "%6Bey" and "KEY" are "key" too.
std::string decoded_name(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // An escape counts only with two hex digits after the percent sign; otherwise the sign is kept
    // as it stands. For %6B, 6 * 16 + 11 gives 107, the letter k.
    if (name[i] == '%' && i + 2 < name.size() && hex_value(name[i + 1]) >= 0 &&
        hex_value(name[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(name[i + 1]) * 16 + hex_value(name[i + 2]));
      i += 2;
      continue;
    }
    out += name[i] == '+' ? ' ' : name[i];
  }
  std::transform(out.begin(), out.end(), out.begin(), [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  return out;
}

bool is_secret(std::string_view name) {
  std::string decoded = decoded_name(name);
  return decoded == "key" || decoded == "token";
}

} // namespace

std::string redact_url(std::string_view url) {
  std::size_t query = url.find('?');
  if (query == std::string_view::npos)
    return std::string(url);
  std::size_t fragment = url.find('#', query);
  std::size_t end = fragment == std::string_view::npos ? url.size() : fragment;
  std::string out(url.substr(0, query + 1));
  std::size_t start = query + 1;
  while (start <= end) {
    std::size_t amp = url.find('&', start);
    // An & past end belongs to the fragment, so the last pair stops at end: a?token=x#b&c becomes
    // a?token=[redacted]#b&c.
    if (amp == std::string_view::npos || amp > end)
      amp = end;
    std::string_view pair = url.substr(start, amp - start);
    std::size_t equals = pair.find('=');
    if (equals != std::string_view::npos && is_secret(pair.substr(0, equals)))
      out.append(pair.substr(0, equals + 1)).append(k_hidden);
    else
      out.append(pair);
    if (amp == end)
      break;
    out += '&';
    start = amp + 1;
  }
  out.append(url.substr(end));
  return out;
}

} // namespace tevarion::http
