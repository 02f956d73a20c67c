/*
 * Turns a call carrying a base64 body into an HTTP request and sends it. The functions form a
 * chain: the plain command supplies the default time-out, the _within form parses, and
 * send_proxied receives either the request or the parse error, so a failed parse is answered
 * through the same function as a good one.
 */
#include <array>
#include <string_view>

#include "tevarion/http_proxy.h"

namespace tevarion {

namespace {

constexpr std::array<std::string_view, 3> k_methods{"PUT", "POST", "PATCH"};

} // namespace

shell::Result<http::Request> parse_binary_upload(const shell::CommandCall& call,
                                                 std::chrono::milliseconds timeout) {
  SHELL_TRY_ASSIGN(auto url, shell::arg<std::string>(call, "url"));
  SHELL_TRY_ASSIGN(auto method, shell::arg<std::string>(call, "method"));
  SHELL_TRY_ASSIGN(auto headers, read_headers(call));
  SHELL_TRY_ASSIGN(auto encoded, shell::arg<std::string>(call, "bodyBase64"));
  // A bad payload is reported even when the method is wrong too.
  auto bytes = decode_base64(encoded);
  if (!bytes.ok())
    return shell::make_error("Invalid base64 payload: " + bytes.error().message);
  SHELL_TRY_ASSIGN(auto upper, accepted_method(method, k_methods));
  return http::Request{.method = std::move(upper),
                       .url = std::move(url),
                       .headers = std::move(headers),
                       .body = std::move(bytes).value(),
                       .file_part = std::nullopt,
                       .timeout = timeout};
}

void native_binary_upload_within(shell::CommandCall call, std::chrono::milliseconds timeout) {
  // Parsing only borrows the call, so it must finish before the next line moves the call away.
  auto request = parse_binary_upload(call, timeout);
  send_proxied(std::move(call), std::move(request));
}

void native_binary_upload(shell::CommandCall call) {
  native_binary_upload_within(std::move(call), k_binary_upload_timeout);
}

} // namespace tevarion
