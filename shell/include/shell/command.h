#pragma once

#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/capability.h"
#include "shell/result.h"

namespace shell {

// What a page receives: a JSON value on success, a failure text otherwise.
struct ReplyOutcome {
  enum class Kind : std::uint8_t { Value, Bytes, Failure };
  Kind kind;
  // JSON text for a value, raw bytes (an ArrayBuffer in the page), the
  // user's text for a failure.
  std::string payload;
};

// The text a page sees when a command let its reply go unanswered.
inline constexpr std::string_view k_dropped_reply_text = "The command ended without a reply";

// The one-time answer channel of a command call. Move-only; answering consumes
// it, and dropping it unanswered rejects the page's promise, so none hangs.
class [[nodiscard]] Reply {
public:
  // Called exactly once, from any thread.
  using Sink = std::function<void(ReplyOutcome)>;
  // Takes a piece of an array reply (moving from it) or declines it; from the
  // thread that answers, before the answer.
  using PieceSink = std::function<bool(std::string&)>;

  explicit Reply(Sink sink, PieceSink pieces = nullptr)
      : m_sink(std::move(sink)), m_pieces(std::move(pieces)) {}
  Reply(Reply&& other) noexcept
      : m_sink(std::exchange(other.m_sink, nullptr)),
        m_pieces(std::exchange(other.m_pieces, nullptr)) {}
  Reply& operator=(Reply&& other) noexcept {
    if (this != &other) {
      finish_unanswered();
      m_sink = std::exchange(other.m_sink, nullptr);
      m_pieces = std::exchange(other.m_pieces, nullptr);
    }
    return *this;
  }
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;
  ~Reply() { finish_unanswered(); }

  void resolve(const nlohmann::json& value) && { send({ReplyOutcome::Kind::Value, value.dump()}); }
  void resolve_json(std::string json_text) && {
    send({ReplyOutcome::Kind::Value, std::move(json_text)});
  }
  // Raw bytes travel without JSON or base64.
  void resolve_bytes(std::string bytes) && { send({ReplyOutcome::Kind::Bytes, std::move(bytes)}); }
  void reject(std::string message) && { send({ReplyOutcome::Kind::Failure, std::move(message)}); }
  template <typename T> void settle(Result<T> result) && {
    if (!result.ok()) {
      std::move(*this).reject(std::move(result).error().message);
      return;
    }
    if constexpr (std::is_void_v<T>)
      std::move(*this).resolve(nullptr);
    else
      std::move(*this).resolve(nlohmann::json(std::move(result).value()));
  }

  [[nodiscard]] bool answered() const noexcept { return !m_sink; }

  // A long array reply may start crossing before it is complete: `piece` is
  // a JSON array holding its next elements. Once a piece is taken (and
  // `piece` emptied), the value this reply resolves with is the last piece,
  // and a rejection fails the whole reply. False when the reply goes whole.
  [[nodiscard]] bool offer_piece(std::string& piece) {
    return m_sink && m_pieces && m_pieces(piece);
  }

private:
  void send(ReplyOutcome outcome) {
    if (!m_sink)
      return;
    auto sink = std::exchange(m_sink, nullptr);
    // What the piece sink holds goes before the answer, not after it on
    // whichever thread drops this reply.
    m_pieces = nullptr;
    sink(std::move(outcome));
  }
  void finish_unanswered() noexcept {
    if (!m_sink)
      return;
    try {
      send({ReplyOutcome::Kind::Failure, std::string(k_dropped_reply_text)});
    } catch (...) {
      // The sink only posts to the main loop; nothing sensible is left to do.
    }
  }

  Sink m_sink;
  PieceSink m_pieces;
};

using Headers = std::vector<std::pair<std::string, std::string>>;

// nlohmann::json copies, compares and prints values recursively, one stack
// frame per level, so JSON from a page is refused beyond this depth before
// anything is built from it.
inline constexpr std::size_t k_max_json_depth = 512;

// Given `at` just past a string's opening quote, the character just past its
// closing quote (one no odd run of backslashes escapes), or null when the
// string does not end before `end`.
[[nodiscard]] const char* skip_json_string(const char* at, const char* end) noexcept;

// Whether no array or object in `text` opens deeper than `limit` (brackets
// inside strings do not count). Checks nothing else of the syntax.
[[nodiscard]] bool json_depth_within(std::string_view text,
                                     std::size_t limit = k_max_json_depth) noexcept;

// Parses JSON text from outside the host; text that is malformed or nested
// deeper than k_max_json_depth gives a discarded value.
[[nodiscard]] nlohmann::json parse_json(std::string_view text);

// One call of a command by a page, owned by whoever handles it.
struct CommandCall {
  std::string name;
  std::string args_json; // the page's argument object, as sent; parsed by the task
  Headers headers;
  std::string window_label;
  std::string webview_label;
  std::string origin;
  MatchedGrants grants;
  Reply reply;
  // Raw bytes the page sent in place of an argument object.
  std::optional<std::string> body = {};

  // Parses the arguments on first use, off the main thread.
  [[nodiscard]] Result<const nlohmann::json*> args() const;

  // Filled by args(); kept public so a call stays a plain aggregate.
  mutable std::optional<nlohmann::json> parsed_args = {};
};

// Reads one argument by key, with the shell's argument error.
Error argument_error(const CommandCall& call, std::string_view key, std::string_view detail);

template <typename T> Result<T> arg(const CommandCall& call, std::string_view key) {
  SHELL_TRY_ASSIGN(const nlohmann::json* args, call.args());
  auto it = args->find(key);
  if (it == args->end())
    return argument_error(call, key,
                          "command " + call.name + " missing required key " + std::string(key));
  try {
    return it->template get<T>();
  } catch (const nlohmann::json::exception& e) {
    return argument_error(call, key, e.what());
  }
}

// An argument that may be absent or null.
template <typename T>
Result<std::optional<T>> optional_arg(const CommandCall& call, std::string_view key) {
  SHELL_TRY_ASSIGN(const nlohmann::json* args, call.args());
  auto it = args->find(key);
  if (it == args->end() || it->is_null())
    return std::optional<T>{};
  try {
    return std::optional<T>(it->template get<T>());
  } catch (const nlohmann::json::exception& e) {
    return argument_error(call, key, e.what());
  }
}

} // namespace shell
