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

} // namespace shell
