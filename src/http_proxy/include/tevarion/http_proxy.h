#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/command.h"
#include "shell/result.h"
#include "tevarion/http_client.h"

namespace tevarion {

// How long each bridge command may take, from connecting until the whole
// response body has been read.
inline constexpr std::chrono::milliseconds k_http_request_timeout{30'000};
inline constexpr std::chrono::milliseconds k_binary_upload_timeout{60'000};
inline constexpr std::chrono::milliseconds k_multipart_upload_timeout{60'000};

// The commands' arguments, read and checked, ready to send. Parsing needs no
// loop and sends nothing: a failure here means no request is made.
//
// native_http_request {url, method, headers, body?}
shell::Result<http::Request> parse_http_request(const shell::CommandCall& call,
                                                std::chrono::milliseconds timeout);
// native_binary_upload {url, method, headers, bodyBase64}
shell::Result<http::Request> parse_binary_upload(const shell::CommandCall& call,
                                                 std::chrono::milliseconds timeout);
// native_multipart_upload {url, headers, fieldName, fileName, mimeType, fileBase64}
shell::Result<http::Request> parse_multipart_upload(const shell::CommandCall& call,
                                                    std::chrono::milliseconds timeout);

// The commands: each makes one exchange and answers a ProxyResponse
// {status, body} for every status, or one failure text. The `_within` forms
// take the time-out (tests use short ones).
void native_http_request(shell::CommandCall call);
void native_http_request_within(shell::CommandCall call, std::chrono::milliseconds timeout);
void native_binary_upload(shell::CommandCall call);
void native_binary_upload_within(shell::CommandCall call, std::chrono::milliseconds timeout);
void native_multipart_upload(shell::CommandCall call);
void native_multipart_upload_within(shell::CommandCall call, std::chrono::milliseconds timeout);

// {"status":…,"body":…} with the members in that order, built in the
// buffer of `body` (UTF-8).
std::string proxy_response_json(std::uint16_t status, std::string body);

// The `headers` argument: an object whose member values are all strings.
shell::Result<std::vector<http::Header>> read_headers(const shell::CommandCall& call);

// The method upper-cased when it is one of `accepted`, else "Unsupported method: <METHOD>".
shell::Result<std::string> accepted_method(std::string_view method,
                                           std::span<const std::string_view> accepted);

// Sends the parsed request (or answers its failure) and answers the call.
void send_proxied(shell::CommandCall call, shell::Result<http::Request> request);

// Strict, canonical base64 of RFC 4648's standard alphabet.
shell::Result<std::string> decode_base64(std::string_view text);

// A media type such as "image/png" or "text/plain; charset=utf-8", written
// back in its canonical form (type and subtype in lower case).
shell::Result<std::string> parse_media_type(std::string_view text);

} // namespace tevarion
