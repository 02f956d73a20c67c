/*
 * Sends a parsed request and turns its outcome into the answer to the command call. send_to_ollama
 * rejects a call whose request failed to parse, and otherwise starts the exchange; when that ends,
 * its callback passes the outcome to ollama_reply, which picks the body or a failure text.
 * status_text supplies the wording for statuses outside 2xx.
 */
#include <fmt/format.h>
#include <memory>
#include <string_view>
#include <variant>

#include "tevarion/ollama_proxy.h"

namespace tevarion {

namespace {

struct Phrase {
  std::uint16_t status;
  std::string_view text;
};

// The reason phrases of the IANA HTTP status code registry.
constexpr Phrase k_phrases[] = {
    {100, "Continue"},
    {101, "Switching Protocols"},
    {102, "Processing"},
    {103, "Early Hints"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "Non-Authoritative Information"},
    {204, "No Content"},
    {205, "Reset Content"},
    {206, "Partial Content"},
    {207, "Multi-Status"},
    {208, "Already Reported"},
    {226, "IM Used"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {305, "Use Proxy"},
    {307, "Temporary Redirect"},
    {308, "Permanent Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Content Too Large"},
    {414, "URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {421, "Misdirected Request"},
    {422, "Unprocessable Content"},
    {423, "Locked"},
    {424, "Failed Dependency"},
    {425, "Too Early"},
    {426, "Upgrade Required"},
    {428, "Precondition Required"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {451, "Unavailable For Legal Reasons"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
    {506, "Variant Also Negotiates"},
    {507, "Insufficient Storage"},
    {508, "Loop Detected"},
    {510, "Not Extended"},
    {511, "Network Authentication Required"},
};

} // namespace

// A status with no row keeps its number: 418 gives "418 <unknown status code>".
std::string status_text(std::uint16_t status) {
  for (const auto& phrase : k_phrases) {
    if (phrase.status == status)
      return fmt::format("{} {}", status, phrase.text);
  }
  return fmt::format("{} <unknown status code>", status);
}

shell::Result<std::string> ollama_reply(OllamaMethod method, http::Outcome outcome) {
  if (auto* failure = std::get_if<http::Failure>(&outcome)) {
    // The prefix is for failures before the response head arrived; a later one, such as a body
    // that breaks off, keeps its own text.
    if (failure->at == http::FailedAt::BeforeHead)
      return shell::make_error("Couldn't reach Ollama: " + failure->text);
    return shell::make_error(std::move(failure->text));
  }
  auto& response = std::get<http::Response>(outcome);
  // Read whole before the status is looked at, whatever the status.
  std::string body = http::decode_body(std::move(response.body), response.content_type);
  // An empty 2xx body is a success with an empty string; a 304 is a failure like any other status
  // outside the range.
  if (response.status >= 200 && response.status <= 299)
    return body;
  // A failed GET reports the status alone, while a failed POST adds the decoded body, as in
  // "Ollama request failed (404 Not Found): no such model".
  if (method == OllamaMethod::Get)
    return shell::make_error("Ollama responded with " + status_text(response.status));
  return shell::make_error(
      fmt::format("Ollama request failed ({}): {}", status_text(response.status), body));
}

void send_to_ollama(shell::CommandCall call, OllamaMethod method,
                    shell::Result<http::Request> request) {
  // Nothing is sent for a request that did not parse, but the call still gets its answer.
  if (!request.ok()) {
    std::move(call.reply).reject(std::move(request).error().message);
    return;
  }
  // The reply must outlive this function, as the callback answers through it. Holding it by shared
  // pointer also leaves the lambda copyable and lets it move from the reply without being mutable.
  auto reply = std::make_shared<shell::Reply>(std::move(call.reply));
  http::start_exchange(std::move(request).value(), [reply, method](http::Outcome outcome) {
    auto body = ollama_reply(method, std::move(outcome));
    if (!body.ok()) {
      std::move(*reply).reject(std::move(body).error().message);
      return;
    }
    // The answer is the body as one JSON string, escaped where it lies.
    std::move(*reply).resolve_json(http::wrap_json_string(std::move(body).value(), "", ""));
  });
}

} // namespace tevarion
