/*
 * Turns a call with an optional text body into an HTTP request and sends it: the default time-out
 * is added, the arguments are parsed, and send_proxied gets the request or the parse error.
 */
#include <array>
#include <string_view>

#include "tevarion/http_proxy.h"

namespace tevarion {

namespace {

constexpr std::array<std::string_view, 5> k_methods{"GET", "PUT", "POST", "PATCH", "DELETE"};

} // namespace

shell::Result<http::Request> parse_http_request(const shell::CommandCall& call,
                                                std::chrono::milliseconds timeout) {
  SHELL_TRY_ASSIGN(auto url, shell::arg<std::string>(call, "url"));
  SHELL_TRY_ASSIGN(auto method, shell::arg<std::string>(call, "method"));
  SHELL_TRY_ASSIGN(auto headers, read_headers(call));
  // The body may be absent, and it is passed on whatever the method is, so a GET can carry one
  // too.
  SHELL_TRY_ASSIGN(auto body, shell::optional_arg<std::string>(call, "body"));
  SHELL_TRY_ASSIGN(auto upper, accepted_method(method, k_methods));
  return http::Request{.method = std::move(upper),
                       .url = std::move(url),
                       .headers = std::move(headers),
                       .body = std::move(body),
                       .file_part = std::nullopt,
                       .timeout = timeout};
}

void native_http_request_within(shell::CommandCall call, std::chrono::milliseconds timeout) {
  // Kept as a separate statement: inside the call below, the move of call could happen before
  // parsing reads it.
  auto request = parse_http_request(call, timeout);
  send_proxied(std::move(call), std::move(request));
}

void native_http_request(shell::CommandCall call) {
  native_http_request_within(std::move(call), k_http_request_timeout);
}

} // namespace tevarion
