#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tevarion::http {

using Header = std::pair<std::string, std::string>;

// The largest response body an exchange reads. The pages fetch tracker
// answers (a page of 50 issues is a few MiB at most) and model answers
// (well under 1 MiB); the host holds a body whole in memory, so a larger
// one fails instead.
inline constexpr std::size_t k_max_response_body = std::size_t{64} * 1024 * 1024;

// The one file of a multipart/form-data body.
struct FilePart {
  std::string field_name;
  std::string file_name;
  std::string media_type; // already checked by parse_media_type
  std::string bytes;
};

// One exchange, made by a client of its own: no connection, cookie, DNS or
// TLS session is shared with another exchange.
struct Request {
  std::string method; // an upper-case method the caller has accepted
  std::string url;
  std::vector<Header> headers;
  std::optional<std::string> body;     // absent: no body at all
  std::optional<FilePart> file_part;   // sent as the only part of a form
  std::chrono::milliseconds timeout{}; // from connecting until the body is read
  std::size_t max_body = k_max_response_body;
};

struct Response {
  std::uint16_t status = 0;
  std::string content_type; // of the final response, "" when it had none
  std::string body;         // the raw bytes
};

// Where an exchange stopped. Before the head: nothing usable came back (bad
// URL or header, no connection, TLS, time-out, too many redirects). In the
// body: the final head arrived, its body did not.
enum class FailedAt : std::uint8_t { BeforeHead, Body };

struct Failure {
  FailedAt at;
  std::string text; // the client's own description
};

using Outcome = std::variant<Response, Failure>;
using Done = std::function<void(Outcome)>;

// Starts the exchange and returns at once. `done` runs once, on a worker of
// the runtime (or on the caller's thread when the request is refused before
// anything is sent). All transfers share one thread that only moves bytes.
// Redirects are followed (at most 10) with the method rules of the Fetch
// Standard; once one leaves the origin of the request, the headers that carry
// credentials (Authorization, Cookie, any name with "key" or "token" in it)
// are no longer sent.
void start_exchange(Request request, Done done);

// A header the page passed that cannot go on the wire as it is; nullopt when
// it is fine.
std::optional<std::string> header_fault(const Header& header);

// The body as UTF-8: decoded with the charset of `content_type` by the WHATWG
// Encoding Standard (UTF-8 when absent or unknown, a byte-order mark wins,
// malformed bytes become U+FFFD). Never fails.
std::string decode_body(std::string_view bytes, std::string_view content_type);
// The same, reusing the buffer of `bytes` where the body is UTF-8 already;
// `bytes` is left empty.
std::string decode_body(std::string&& bytes, std::string_view content_type);

// `before`, `text` as a JSON string, then `after`, written into the buffer
// of `text` so a large body is not copied. `text` must be UTF-8.
std::string wrap_json_string(std::string text, std::string_view before, std::string_view after);

// Whether two absolute URLs have the same scheme, host and port.
bool same_origin(std::string_view from, std::string_view to);

// The WHATWG name of the encoding a label stands for, or nullopt.
std::optional<std::string_view> encoding_for_label(std::string_view label);
// Decodes with a WHATWG encoding name (BOM sniffing included).
std::string decode_with(std::string_view encoding, std::string_view bytes);

// The URL with the values of its `key` and `token` query parameters hidden,
// for failure texts that are shown and logged.
std::string redact_url(std::string_view url);

// Full Unicode upper-casing of UTF-8 text ("poſt" becomes "POST").
std::string to_upper(std::string_view text);

} // namespace tevarion::http
