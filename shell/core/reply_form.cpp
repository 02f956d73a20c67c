#include "reply_form.h"

#include <algorithm>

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

namespace {

// Where the scan of split_json_reply stands in one open container.
struct Frame {
  const char* open;
  bool array;
  std::size_t index = 0;         // of the element being read, in an array
  const char* element = nullptr; // where that element starts
  std::size_t longest = 0;       // the longest element so far
  std::string_view key;          // the member being read, as JSON text, in an object
  bool expect_key = true;        // in an object: the next string is a key
};

std::string path_of(const std::vector<Frame>& frames) {
  std::string path = "[";
  // The innermost frame is the array itself.
  for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
    if (i > 0)
      path += ',';
    if (frames[i].array)
      path += std::to_string(frames[i].index);
    else
      path += frames[i].key;
  }
  return path + "]";
}

} // namespace

std::optional<SplitReply> split_json_reply(std::string_view json_text, std::size_t piece_bytes) {
  if (piece_bytes == 0 || json_text.size() < 2 * piece_bytes)
    return std::nullopt;
  const char* const end = json_text.data() + json_text.size();
  std::vector<Frame> frames;
  const char* best_open = nullptr;
  const char* best_close = nullptr;
  std::size_t best_outside = 0;
  std::string best_path;
  for (const char* at = json_text.data(); at < end;) {
    const char c = *at++;
    switch (c) {
    case '"': {
      const char* const start = at - 1;
      at = skip_json_string(at, end);
      if (!at)
        return std::nullopt;
      if (!frames.empty() && !frames.back().array && frames.back().expect_key) {
        frames.back().key = std::string_view(start, static_cast<std::size_t>(at - start));
        frames.back().expect_key = false;
      }
      break;
    }
    case '{':
    case '[':
      if (frames.size() >= k_max_json_depth)
        return std::nullopt;
      frames.push_back(Frame{.open = at - 1, .array = c == '[', .element = at});
      break;
    case '}':
    case ']': {
      if (frames.empty() || frames.back().array != (c == ']'))
        return std::nullopt;
      // An array that is mostly one element (the one row of a select) cuts
      // into no pieces: what counts is what lies outside its longest element.
      if (c == ']') {
        Frame& array = frames.back();
        array.longest = std::max(array.longest, static_cast<std::size_t>(at - 1 - array.element));
        const std::size_t outside = static_cast<std::size_t>(at - array.open) - array.longest;
        if (!best_open || outside > best_outside) {
          best_open = array.open;
          best_close = at - 1;
          best_outside = outside;
          best_path = path_of(frames);
        }
      }
      frames.pop_back();
      break;
    }
    case ',':
      if (frames.empty())
        return std::nullopt;
      if (frames.back().array) {
        Frame& array = frames.back();
        ++array.index;
        array.longest = std::max(array.longest, static_cast<std::size_t>(at - 1 - array.element));
        array.element = at;
      } else
        frames.back().expect_key = true;
      break;
    default:
      break;
    }
  }
  if (!frames.empty() || !best_open)
    return std::nullopt;
  const std::string_view array(best_open, static_cast<std::size_t>(best_close - best_open) + 1);
  auto pieces = split_json_array(array, piece_bytes);
  if (pieces.empty())
    return std::nullopt;
  std::string skeleton(json_text.data(), best_open);
  skeleton += "[]";
  skeleton.append(best_close + 1, end);
  return SplitReply{std::move(best_path), std::move(skeleton), std::move(pieces)};
}

} // namespace shell
