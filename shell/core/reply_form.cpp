#include "reply_form.h"

#include "shell/command.h"

namespace shell {

namespace {

bool space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

ReplyForm reply_form(std::string_view json_text, std::size_t bytes_per_value) noexcept {
  const char* at = json_text.data();
  const char* const end = at + json_text.size();
  while (at < end && space(*at))
    ++at;
  if (at == end || (*at != '{' && *at != '['))
    return ReplyForm::Text;
  // Every value but the first follows a comma, a colon (an object's keys
  // counted with their values) or an opening bracket. The count stops as soon
  // as it shows the text form, so a long list of small rows is not read whole.
  const std::size_t most =
      bytes_per_value == 0 ? json_text.size() : json_text.size() / bytes_per_value;
  std::size_t values = 1;
  ++at; // the outer bracket is the first value
  while (at < end) {
    const char c = *at++;
    switch (c) {
    case '"':
      at = skip_json_string(at, end);
      if (!at)
        return ReplyForm::Text;
      break;
    case ',':
    case ':':
    case '{':
    case '[':
      if (++values > most)
        return ReplyForm::Text;
      break;
    default:
      break;
    }
  }
  return values <= most ? ReplyForm::Value : ReplyForm::Text;
}

std::vector<std::string> split_json_array(std::string_view json_text, std::size_t piece_bytes) {
  const char* const begin = json_text.data();
  const char* const end = begin + json_text.size();
  const char* at = begin;
  while (at < end && space(*at))
    ++at;
  if (at == end || *at != '[' || piece_bytes == 0 || json_text.size() < 2 * piece_bytes)
    return {};
  std::vector<std::string> pieces;
  const auto cut = [&](const char* from, const char* to) {
    std::string piece;
    piece.reserve(static_cast<std::size_t>(to - from) + 2);
    piece += '[';
    piece.append(from, to);
    piece += ']';
    pieces.push_back(std::move(piece));
  };
  const char* piece_start = ++at;
  std::size_t depth = 1;
  while (at < end && depth > 0) {
    const char c = *at++;
    switch (c) {
    case '"':
      at = skip_json_string(at, end);
      if (!at)
        return {};
      break;
    case '{':
    case '[':
      ++depth;
      break;
    case '}':
    case ']':
      --depth;
      break;
    case ',':
      if (depth == 1 && static_cast<std::size_t>(at - 1 - piece_start) >= piece_bytes) {
        cut(piece_start, at - 1);
        piece_start = at;
      }
      break;
    default:
      break;
    }
  }
  if (depth > 0)
    return {};
  const char* const closing = at - 1;
  while (at < end && space(*at))
    ++at;
  // A comma just before the closing bracket would leave an empty last piece
  // that parses although the whole does not.
  const char* last = piece_start;
  while (last < closing && space(*last))
    ++last;
  if (at != end || pieces.empty() || last == closing)
    return {};
  cut(piece_start, closing);
  return pieces;
}

} // namespace shell
