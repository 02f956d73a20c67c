/*
 * Parses the JSON arguments of a command after checking how deeply they nest. CommandCall::args
 * does so on first use and keeps the result for later calls.
 */
#include "shell/command.h"

#include <cstring>
#include <fmt/format.h>

namespace shell {

// Expects `at` just past the opening quote and returns the place just past the closing one, or
// null without one.
const char* skip_json_string(const char* at, const char* end) noexcept {
  for (;;) {
    const auto* quote =
        static_cast<const char*>(std::memchr(at, '"', static_cast<std::size_t>(end - at)));
    if (!quote)
      return nullptr;
    const char* back = quote;
    while (back > at && back[-1] == '\\')
      --back;
    at = quote + 1;
    // Backslashes pair up, so an even run leaves the quote unescaped: one before it escapes it,
    // two do not.
    if ((quote - back) % 2 == 0)
      return at;
  }
}

bool json_depth_within(std::string_view text, std::size_t limit) noexcept {
  std::size_t depth = 0;
  const char* at = text.data();
  const char* end = at + text.size();
  while (at < end) {
    char c = *at++;
    switch (c) {
    case '"':
      at = skip_json_string(at, end);
      // An unterminated string is left for the parser to reject.
      if (!at)
        return true;
      break;
    case '[':
    case '{':
      if (++depth > limit)
        return false;
      break;
    case ']':
    case '}':
      // A stray closer must not wrap the unsigned depth.
      if (depth > 0)
        --depth;
      break;
    default:
      break;
    }
  }
  return true;
}

nlohmann::json parse_json(std::string_view text) {
  if (!json_depth_within(text)) {
    // The same value the parser returns for malformed text, so callers need one check.
    nlohmann::json discarded(nlohmann::json::value_t::discarded);
    return discarded;
  }
  return nlohmann::json::parse(text, nullptr, false);
}

Result<const nlohmann::json*> CommandCall::args() const {
  if (!parsed_args) {
    auto parsed = args_json.empty() ? nlohmann::json::object() : parse_json(args_json);
    if (parsed.is_discarded() || !parsed.is_object())
      return make_error(fmt::format("invalid args for command {}: expected a JSON object", name));
    parsed_args = std::move(parsed);
  }
  return &*parsed_args;
}

Error argument_error(const CommandCall& call, std::string_view key, std::string_view detail) {
  return make_error(fmt::format("invalid args `{}` for command `{}`: {}", key, call.name, detail));
}

} // namespace shell
