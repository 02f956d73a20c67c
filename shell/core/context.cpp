/*
 * Turns version and URL text into structured values, or into an error that quotes the whole input.
 * Version text is peeled from the right, build part first and pre-release part next, and the core
 * that remains must be three dotted numbers. URL text is cut from the left into scheme, authority
 * and path, and then a port is taken off the authority.
 */
#include "shell/context.h"

#include <charconv>
#include <fmt/format.h>

namespace shell {

namespace {

// Wants non-empty parts of ASCII letters, digits and dashes between the dots: "rc.1" passes,
// "rc..1" does not.
bool is_identifier_text(std::string_view text) {
  if (text.empty())
    return false;
  for (std::size_t start = 0;;) {
    auto dot = text.find('.', start);
    auto part = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (part.empty())
      return false;
    for (char c : part) {
      bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      if (!alnum && c != '-')
        return false;
    }
    if (dot == std::string_view::npos)
      return true;
    // After a trailing dot start equals text.size(), where substr still gives an empty part, so
    // the next turn refuses it.
    start = dot + 1;
  }
}

Result<std::uint64_t> parse_number(std::string_view text, std::string_view whole) {
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  bool leading_zero = text.size() > 1 && text.front() == '0';
  // from_chars stops without an error at the first non-digit, so "1x" shows only in end, while
  // overflow shows in ec. A lone "0" passes, "01" does not.
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || leading_zero)
    return make_error(fmt::format("invalid version \"{}\"", whole));
  return value;
}

} // namespace

Result<SemVer> parse_semver(std::string_view text) {
  SemVer version;
  auto core = text;
  // The build part goes first because it may hold dashes: in "1.0.0+a-b" the dash must not start a
  // pre-release.
  if (auto plus = core.find('+'); plus != std::string_view::npos) {
    version.build = std::string(core.substr(plus + 1));
    if (!is_identifier_text(version.build))
      return make_error(fmt::format("invalid version \"{}\"", text));
    core = core.substr(0, plus);
  }
  if (auto dash = core.find('-'); dash != std::string_view::npos) {
    version.pre = std::string(core.substr(dash + 1));
    if (!is_identifier_text(version.pre))
      return make_error(fmt::format("invalid version \"{}\"", text));
    core = core.substr(0, dash);
  }
  auto first = core.find('.');
  auto second = first == std::string_view::npos ? first : core.find('.', first + 1);
  if (second == std::string_view::npos)
    return make_error(fmt::format("invalid version \"{}\"", text));
  SHELL_TRY_ASSIGN(version.major, parse_number(core.substr(0, first), text));
  SHELL_TRY_ASSIGN(version.minor, parse_number(core.substr(first + 1, second - first - 1), text));
  SHELL_TRY_ASSIGN(version.patch, parse_number(core.substr(second + 1), text));
  return version;
}

Result<Url> parse_absolute_url(std::string_view text) {
  auto invalid = [&] { return make_error(fmt::format("invalid URL \"{}\"", text)); };
  auto scheme_end = text.find("://");
  if (scheme_end == std::string_view::npos || scheme_end == 0)
    return invalid();
  Url url;
  url.text = std::string(text);
  url.scheme = std::string(text.substr(0, scheme_end));
  for (char c : url.scheme) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '+' || c == '-' || c == '.';
    if (!ok)
      return invalid();
  }
  auto rest = text.substr(scheme_end + 3);
  auto path_start = rest.find('/');
  auto authority = rest.substr(0, path_start);
  url.path = path_start == std::string_view::npos ? "/" : std::string(rest.substr(path_start));
  if (auto colon = authority.rfind(':'); colon != std::string_view::npos) {
    std::uint16_t port = 0;
    auto digits = authority.substr(colon + 1);
    // The 16-bit target makes from_chars report 65536 as out of range instead of wrapping it to 0.
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size())
      return invalid();
    url.port = port;
    authority = authority.substr(0, colon);
  }
  if (authority.empty())
    return invalid();
  url.host = std::string(authority);
  return url;
}

} // namespace shell
