/*
 * Splits a command message at its first three newlines and decodes the name and headers, leaving
 * the arguments as text that has only had its nesting depth checked. Each check that fails here
 * gives the same error, so the sender does not learn which part was wrong.
 */
#include "envelope.h"

namespace shell {

namespace {

Error malformed() {
  return make_error(std::string(k_malformed_message_text));
}

} // namespace

Result<Headers> parse_headers(std::string_view json_text) {
  auto headers = parse_json(json_text);
  if (!headers.is_object())
    return malformed();
  Headers parsed;
  for (const auto& [key, value] : headers.items()) {
    if (!value.is_string())
      return malformed();
    parsed.emplace_back(key, value.get<std::string>());
  }
  return parsed;
}

Result<Envelope> parse_envelope(std::string_view message) {
  auto first = message.find('\n');
  if (first == std::string_view::npos)
    return malformed();
  auto second = message.find('\n', first + 1);
  if (second == std::string_view::npos)
    return malformed();
  Envelope envelope;
  envelope.token = std::string(message.substr(0, first));
  // For a one-letter token and the name "cmd" in quotes, first is 1 and second is 7, so the name
  // takes 7 - 1 - 1 = 5 characters.
  auto name = parse_json(message.substr(first + 1, second - first - 1));
  if (!name.is_string())
    return malformed();
  envelope.name = name.get<std::string>();
  auto third = message.find('\n', second + 1);
  auto args = message.substr(second + 1, third == std::string_view::npos ? std::string_view::npos
                                                                         : third - second - 1);
  // Parsed later, by the task, but too deep for any task to read safely.
  if (!json_depth_within(args))
    return malformed();
  envelope.args_json = std::string(args);
  // Without a third newline the arguments ran to the end of the message, and the headers stay
  // empty.
  if (third == std::string_view::npos)
    return envelope;
  SHELL_TRY_ASSIGN(envelope.headers, parse_headers(message.substr(third + 1)));
  return envelope;
}

} // namespace shell
