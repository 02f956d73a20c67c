/*
 * Checks a media type and rebuilds it in a uniform form. parse_media_type makes one pass from left
 * to right with a single index i, which its lambdas token and skip_blanks move forward, so the
 * order of their calls is the grammar. Type, subtype and parameter names become lower case, while
 * parameter values keep their spelling. The first mismatch ends the parse with an error that
 * quotes the whole input.
 */
#include <algorithm>
#include <cctype>
#include <fmt/format.h>

#include "tevarion/http_proxy.h"

namespace tevarion {

namespace {

bool is_token_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

shell::Error fault(std::string_view text, std::string_view why) {
  return shell::make_error(fmt::format("invalid media type \"{}\": {}", text, why));
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  return out;
}

} // namespace

// type "/" subtype *( OWS ";" OWS name "=" ( token / quoted-string ) )
shell::Result<std::string> parse_media_type(std::string_view text) {
  std::size_t i = 0;
  auto token = [&] {
    std::size_t start = i;
    while (i < text.size() && is_token_char(text[i]))
      ++i;
    return text.substr(start, i - start);
  };
  auto skip_blanks = [&] {
    while (i < text.size() && is_blank(text[i]))
      ++i;
  };

  skip_blanks();
  std::string_view type = token();
  if (type.empty())
    return fault(text, "the type is missing");
  if (i >= text.size() || text[i] != '/')
    return fault(text, "a \"/\" and a subtype must follow the type");
  ++i;
  std::string_view subtype = token();
  if (subtype.empty())
    return fault(text, "the subtype is missing");
  std::string canonical = lower(type) + "/" + lower(subtype);

  for (;;) {
    skip_blanks();
    if (i >= text.size())
      return canonical;
    if (text[i] != ';')
      return fault(text, fmt::format("unexpected character at offset {}", i));
    ++i;
    skip_blanks();
    if (i >= text.size())
      return canonical; // a trailing ";" names no parameter
    std::string_view name = token();
    if (name.empty() || i >= text.size() || text[i] != '=')
      return fault(text, fmt::format("a parameter needs a name and \"=\" at offset {}", i));
    ++i;
    std::size_t value_start = i;
    if (i < text.size() && text[i] == '"') {
      // A backslash makes the loop step over the next character, so an escaped quote does not end
      // the value. A backslash at the very end pushes i past the size, which is why the check
      // below uses >= and not ==.
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\')
          ++i;
      }
      if (i >= text.size())
        return fault(text, "a quoted parameter value is not closed");
      ++i;
    } else if (token().empty()) {
      return fault(text, fmt::format("a parameter value is missing at offset {}", value_start));
    }
    // The value is cut from the input with its quotes and backslashes intact:
    // image/PNG;Charset="A" gives image/png; charset="A".
    canonical += fmt::format("; {}={}", lower(name), text.substr(value_start, i - value_start));
  }
}

} // namespace tevarion
