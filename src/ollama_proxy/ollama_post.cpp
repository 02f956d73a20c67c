/*
 * Turns an ollama_post call into a POST whose body is the caller's text, sent as it stands and
 * labelled as JSON. A parse failure travels in the result to send_to_ollama, which rejects the
 * call.
 */
#include "tevarion/ollama_proxy.h"

namespace tevarion {

shell::Result<http::Request> parse_ollama_post(const shell::CommandCall& call,
                                               std::chrono::milliseconds timeout) {
  SHELL_TRY_ASSIGN(auto url, shell::arg<std::string>(call, "url"));
  SHELL_TRY_ASSIGN(auto body, shell::arg<std::string>(call, "body"));
  return http::Request{.method = "POST",
                       .url = std::move(url),
                       .headers = {{"Content-Type", "application/json"}},
                       .body = std::move(body),
                       .file_part = std::nullopt,
                       .timeout = timeout};
}

void ollama_post_within(shell::CommandCall call, std::chrono::milliseconds timeout) {
  // The parser reads the call's arguments, so it has to run before the move below.
  auto request = parse_ollama_post(call, timeout);
  send_to_ollama(std::move(call), OllamaMethod::Post, std::move(request));
}

void ollama_post(shell::CommandCall call) {
  ollama_post_within(std::move(call), k_ollama_post_timeout);
}

} // namespace tevarion
