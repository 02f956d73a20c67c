/*
 * Turns an ollama_get call into a GET request with no headers or body. The parsed result, good or
 * bad, goes to send_to_ollama, which answers the call.
 */
#include "tevarion/ollama_proxy.h"

namespace tevarion {

shell::Result<http::Request> parse_ollama_get(const shell::CommandCall& call,
                                              std::chrono::milliseconds timeout) {
  SHELL_TRY_ASSIGN(auto url, shell::arg<std::string>(call, "url"));
  return http::Request{.method = "GET",
                       .url = std::move(url),
                       .headers = {},
                       .body = std::nullopt,
                       .file_part = std::nullopt,
                       .timeout = timeout};
}

void ollama_get_within(shell::CommandCall call, std::chrono::milliseconds timeout) {
  // Parsed before the call is moved away, since the parser reads its arguments.
  auto request = parse_ollama_get(call, timeout);
  send_to_ollama(std::move(call), OllamaMethod::Get, std::move(request));
}

void ollama_get(shell::CommandCall call) {
  ollama_get_within(std::move(call), k_ollama_get_timeout);
}

} // namespace tevarion
