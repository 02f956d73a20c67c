#include <algorithm>
#include <cctype>
#include <chrono>
#include <curl/curl.h>
#include <fmt/format.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "shell/runtime.h"
#include "shell_support/curl.h"
#include "tevarion/http_client.h"

namespace tevarion::http {

namespace {

using shell::support::curl;
using shell::support::CurlEasy;
using shell::support::CurlMime;
using shell::support::CurlSlist;
using shell::support::CurlUrl;

constexpr int k_max_redirects = 10;
constexpr std::size_t k_mib = std::size_t{1024} * 1024;

struct Transfer {
  // What each hop of the exchange sends.
  std::string method;
  std::string url; // of the present hop
  std::vector<Header> headers;
  bool has_body = false;
  bool has_form = false;
  bool secrets_dropped = false; // a redirect has left the origin
  bool body_dropped = false;    // a redirect turned the request into a GET
  int redirects = 0;
  std::chrono::steady_clock::time_point deadline;
  std::chrono::milliseconds timeout{};
  std::size_t max_body = 0;
  std::string shown_url; // the page's URL, its secrets hidden

  CurlSlist header_list;
  CurlMime mime;
  std::string request_body;
  std::string response_body;
  // The head being read: its Location as the server wrote it, and whether it
  // is the final one (a 1xx or a redirect that is followed is not).
  std::string location;
  bool final_head = false;
  bool redirecting = false;
  bool too_large = false;
  char error[CURL_ERROR_SIZE] = {};
  Done done;
  // Last, so it is cleaned up first: it points into the members above.
  CurlEasy easy;
};

bool equal_nocase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equal_nocase(text.substr(0, prefix.size()), prefix);
}

bool contains_nocase(std::string_view text, std::string_view part) {
  for (std::size_t at = 0; at + part.size() <= text.size(); ++at) {
    if (equal_nocase(text.substr(at, part.size()), part))
      return true;
  }
  return false;
}

// The headers the pages put credentials in: Authorization, Cookie and API
// keys and tokens under names of their own (x-api-key, api-key,
// x-goog-api-key, …).
bool carries_credentials(std::string_view name) {
  return equal_nocase(name, "Authorization") || equal_nocase(name, "Proxy-Authorization") ||
         equal_nocase(name, "Cookie") || contains_nocase(name, "key") ||
         contains_nocase(name, "token");
}

// The headers that describe a request body, dropped with the body.
bool describes_body(std::string_view name) {
  return equal_nocase(name, "Content-Type") || equal_nocase(name, "Content-Encoding") ||
         equal_nocase(name, "Content-Language") || equal_nocase(name, "Content-Location");
}

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos)
    return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The Location of a redirect resolved against the URL it answered, as a
// browser resolves it.
std::optional<std::string> resolve_location(const std::string& base, const std::string& location) {
  auto url = CurlUrl::adopt(curl().url());
  if (!url || curl().url_set(url.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK ||
      curl().url_set(url.get(), CURLUPART_URL, location.c_str(), CURLU_URLENCODE) != CURLUE_OK)
    return std::nullopt;
  char* text = nullptr;
  if (curl().url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK)
    return std::nullopt;
  std::string resolved = text;
  curl().free(text);
  return resolved;
}

bool is_redirect_status(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string size_text(std::size_t bytes) {
  if (bytes % k_mib == 0)
    return fmt::format("{} MiB", bytes / k_mib);
  return fmt::format("{} bytes", bytes);
}

std::string too_large_text(const Transfer& transfer) {
  return fmt::format("Couldn't read the response from {}: it is larger than {}", transfer.shown_url,
                     size_text(transfer.max_body));
}

// At the end of the final head the body's size is known when it has a
// Content-Length: one too large fails at once, else the buffer is made to
// fit, with room to spare for the reply's escapes (pages never touched cost
// no memory).
bool head_ended(Transfer& transfer) {
  long code = 0;
  curl().easy_getinfo(transfer.easy.get(), CURLINFO_RESPONSE_CODE, &code);
  transfer.redirecting = is_redirect_status(code) && !transfer.location.empty();
  transfer.final_head = code >= 200 && !transfer.redirecting;
  if (!transfer.final_head)
    return true;
  curl_off_t length = -1;
  curl().easy_getinfo(transfer.easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (length < 0)
    return true;
  const auto bytes = static_cast<std::size_t>(length);
  if (bytes > transfer.max_body) {
    transfer.too_large = true;
    return false;
  }
  transfer.response_body.reserve(bytes + bytes / 4 + 64);
  return true;
}

size_t on_header(char* data, size_t size, size_t count, void* user) noexcept {
  auto* transfer = static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  try {
    if (starts_with_nocase(line, "HTTP/")) {
      transfer->location.clear();
      transfer->final_head = false;
      transfer->redirecting = false;
    } else if (starts_with_nocase(line, "location:")) {
      transfer->location = trim(line.substr(9));
    } else if (line == "\r\n" || line == "\n") {
      if (!head_ended(*transfer))
        return 0; // aborts the transfer
    }
  } catch (...) {
    return 0;
  }
  return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) noexcept {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  // A redirect's own body is not wanted; stopping here ends the hop.
  if (transfer->redirecting)
    return 0;
  if (bytes > transfer->max_body - transfer->response_body.size()) {
    transfer->too_large = true;
    return 0;
  }
  try {
    transfer->response_body.append(data, bytes);
  } catch (...) {
    return 0; // aborts the transfer with a write error
  }
  return bytes;
}

std::string failure_text(const Transfer& transfer, CURLcode code) {
  if (transfer.error[0] != '\0')
    return transfer.error;
  return curl().easy_strerror(code);
}

template <typename T> void set(CURL* easy, CURLoption option, T value, bool& ok) {
  if (curl().easy_setopt(easy, option, value) != CURLE_OK)
    ok = false;
}

void append_header(CurlSlist& list, const std::string& line) {
  curl_slist* grown = curl().slist_append(list.get(), line.c_str());
  if (!grown)
    throw std::bad_alloc();
  // curl_slist_append returns the same head once the list exists.
  (void)list.release();
  list = CurlSlist::adopt(grown);
}

std::string header_line(const Header& header) {
  // "Name:" alone would remove curl's own header of that name; "Name;" sends
  // it with an empty value.
  if (header.second.empty())
    return header.first + ";";
  return header.first + ": " + header.second;
}

bool has_header(const std::vector<Header>& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const Header& header) { return equal_nocase(header.first, name); });
}

// The request headers of the present hop.
void set_headers(Transfer& transfer, bool& ok) {
  CurlSlist list;
  for (const auto& header : transfer.headers) {
    if (transfer.secrets_dropped && carries_credentials(header.first))
      continue;
    if (transfer.body_dropped && describes_body(header.first))
      continue;
    append_header(list, header_line(header));
  }
  // curl would add these to a body of its own accord.
  if (transfer.has_body && !has_header(transfer.headers, "Content-Type"))
    append_header(list, "Content-Type:");
  if ((transfer.has_body || transfer.has_form) && !has_header(transfer.headers, "Expect"))
    append_header(list, "Expect:");
  set(transfer.easy.get(), CURLOPT_HTTPHEADER, list.get(), ok);
  // The old list goes only once curl points at the new one.
  transfer.header_list = std::move(list);
}

bool set_time_left(Transfer& transfer) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      transfer.deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0)
    return false;
  bool ok = true;
  set(transfer.easy.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()), ok);
  return ok;
}

// Sets the handle up for the redirect its last hop answered, or says why the
// exchange ends here.
std::optional<std::string> next_hop(Transfer& transfer) {
  CURL* easy = transfer.easy.get();
  auto location = resolve_location(transfer.url, transfer.location);
  if (!location)
    return fmt::format("the server redirected to \"{}\", which is not a URL",
                       redact_url(transfer.location));
  if (transfer.redirects == k_max_redirects)
    return fmt::format("Maximum ({}) redirects followed", k_max_redirects);
  ++transfer.redirects;
  long status = 0;
  curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  std::string next = std::move(*location);
  if (!same_origin(transfer.url, next))
    transfer.secrets_dropped = true;
  transfer.url = std::move(next);

  bool ok = true;
  set(easy, CURLOPT_URL, transfer.url.c_str(), ok);
  const bool to_get = ((status == 301 || status == 302) && transfer.method == "POST") ||
                      (status == 303 && transfer.method != "GET");
  if (to_get) {
    transfer.method = "GET";
    transfer.has_body = false;
    transfer.has_form = false;
    transfer.body_dropped = true;
    // Each of these makes the request a POST again, so GET comes last.
    set(easy, CURLOPT_POSTFIELDS, static_cast<char*>(nullptr), ok);
    set(easy, CURLOPT_MIMEPOST, static_cast<curl_mime*>(nullptr), ok);
    set(easy, CURLOPT_CUSTOMREQUEST, static_cast<char*>(nullptr), ok);
    set(easy, CURLOPT_HTTPGET, 1L, ok);
  }
  set_headers(transfer, ok);
  if (!ok)
    return "couldn't set up the redirected request";
  if (!set_time_left(transfer))
    return fmt::format("Operation timed out after {} milliseconds", transfer.timeout.count());

  transfer.response_body.clear();
  transfer.location.clear();
  transfer.final_head = false;
  transfer.redirecting = false;
  transfer.error[0] = '\0';
  return std::nullopt;
}

void answer(std::unique_ptr<Transfer> transfer, Outcome outcome) {
  // Decoding and answering are the runtime's work, not the transfer thread's.
  shell::runtime::spawn([done = std::move(transfer->done), outcome = std::move(outcome)]() mutable {
    done(std::move(outcome));
  });
}

// Ends a hop: the transfer back when a redirect is to be followed, else
// nullptr once the exchange is answered.
std::unique_ptr<Transfer> finish_hop(std::unique_ptr<Transfer> transfer, CURLcode code) {
  if (transfer->too_large) {
    std::string text = too_large_text(*transfer);
    answer(std::move(transfer), Failure{FailedAt::Body, std::move(text)});
    return nullptr;
  }
  if (transfer->redirecting && (code == CURLE_OK || code == CURLE_WRITE_ERROR)) {
    auto fault = next_hop(*transfer);
    if (!fault)
      return transfer;
    answer(std::move(transfer), Failure{FailedAt::BeforeHead, std::move(*fault)});
    return nullptr;
  }
  if (code != CURLE_OK) {
    Failure failure{transfer->final_head ? FailedAt::Body : FailedAt::BeforeHead,
                    failure_text(*transfer, code)};
    answer(std::move(transfer), std::move(failure));
    return nullptr;
  }
  long status = 0;
  curl().easy_getinfo(transfer->easy.get(), CURLINFO_RESPONSE_CODE, &status);
  const char* content_type = nullptr;
  curl().easy_getinfo(transfer->easy.get(), CURLINFO_CONTENT_TYPE, &content_type);
  Response response{static_cast<std::uint16_t>(status), content_type ? content_type : "",
                    std::move(transfer->response_body)};
  answer(std::move(transfer), std::move(response));
  return nullptr;
}

// Moves the bytes of every running exchange on one thread, so a slow server
// holds no worker of the runtime.
class TransferThread {
  static constexpr int k_idle_wait_ms = 60 * 60 * 1000;
  static constexpr int k_busy_wait_ms = 1000;

public:
  static TransferThread& instance() {
    // Never destroyed, like the runtime's pools.
    static auto* thread = new TransferThread();
    return *thread;
  }

  void submit(std::unique_ptr<Transfer> transfer) {
    {
      std::lock_guard lock(m_mutex);
      m_incoming.push_back(std::move(transfer));
    }
    curl().multi_wakeup(m_multi);
  }

private:
  TransferThread() {
    if (curl().global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      throw std::runtime_error("couldn't set up the HTTP client library");
    m_multi = curl().multi_init();
    if (!m_multi)
      throw std::runtime_error("couldn't create the HTTP transfer set");
    // Each exchange has a connection of its own, never a stream on another's.
    curl().multi_setopt(m_multi, CURLMOPT_PIPELINING, CURLPIPE_NOTHING);
    std::thread([this] { loop(); }).detach();
  }

  void loop() {
    std::map<CURL*, std::unique_ptr<Transfer>> running;
    for (;;) {
      // A transfer lost to a failure here still answers: its reply rejects
      // when it is dropped.
      try {
        step(running);
      } catch (...) {
      }
      // The library shortens the wait to its own timers while transfers run,
      // and submit() wakes it for new ones; idle, the thread stays asleep
      // rather than waking the process every second for nothing.
      curl().multi_poll(m_multi, nullptr, 0, running.empty() ? k_idle_wait_ms : k_busy_wait_ms,
                        nullptr);
    }
  }

  void step(std::map<CURL*, std::unique_ptr<Transfer>>& running) {
    std::vector<std::unique_ptr<Transfer>> incoming;
    {
      std::lock_guard lock(m_mutex);
      incoming.swap(m_incoming);
    }
    for (auto& transfer : incoming)
      add(running, std::move(transfer));
    int still_running = 0;
    curl().multi_perform(m_multi, &still_running);
    int left = 0;
    while (CURLMsg* message = curl().multi_info_read(m_multi, &left)) {
      if (message->msg != CURLMSG_DONE)
        continue;
      // The message is gone once its handle is removed.
      CURL* easy = message->easy_handle;
      CURLcode result = message->data.result;
      auto it = running.find(easy);
      if (it == running.end())
        continue;
      auto transfer = std::move(it->second);
      running.erase(it);
      curl().multi_remove_handle(m_multi, easy);
      try {
        transfer = finish_hop(std::move(transfer), result);
      } catch (const std::bad_alloc&) {
        // Dropping it answers the page.
        transfer.reset();
      }
      if (transfer)
        add(running, std::move(transfer));
    }
  }

  void add(std::map<CURL*, std::unique_ptr<Transfer>>& running,
           std::unique_ptr<Transfer> transfer) {
    CURL* easy = transfer->easy.get();
    auto [it, inserted] = running.emplace(easy, std::move(transfer));
    CURLMcode added = curl().multi_add_handle(m_multi, easy);
    if (added != CURLM_OK) {
      auto refused = std::move(it->second);
      running.erase(it);
      finish_refused(std::move(refused), curl().multi_strerror(added));
    }
  }

  static void finish_refused(std::unique_ptr<Transfer> transfer, std::string text) {
    shell::runtime::spawn([done = std::move(transfer->done), text = std::move(text)]() mutable {
      done(Failure{FailedAt::BeforeHead, std::move(text)});
    });
  }

  CURLM* m_multi = nullptr;
  std::mutex m_mutex;
  std::vector<std::unique_ptr<Transfer>> m_incoming;
};

bool is_token_char(unsigned char c) {
  return std::isalnum(c) ||
         std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// curl's own URL check, without its guess of a missing scheme: a bare
// "host:port/path" is refused, as it is not an absolute URL.
std::optional<std::string> url_fault(const std::string& url) {
  // curl would stop reading at the NUL and request a different URL.
  if (url.find('\0') != std::string::npos)
    return "the URL contains a NUL character";
  auto parsed = CurlUrl::adopt(curl().url());
  if (!parsed)
    return "out of memory";
  CURLUcode code = curl().url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0);
  if (code == CURLUE_OK)
    return std::nullopt;
  // curl reads "localhost:11434/api" as the scheme "localhost".
  if (url.find("://") == std::string::npos)
    return "the URL has no scheme such as http://";
  return std::string(curl().url_strerror(code));
}

struct Setup {
  std::unique_ptr<Transfer> transfer;
  std::optional<std::string> fault;
};

Setup prepare(Request& request) {
  if (auto fault = url_fault(request.url))
    return {nullptr, std::move(fault)};
  for (const auto& header : request.headers) {
    if (auto fault = header_fault(header))
      return {nullptr, std::move(fault)};
  }

  auto transfer = std::make_unique<Transfer>();
  transfer->method = request.method;
  transfer->url = request.url;
  transfer->headers = std::move(request.headers);
  transfer->has_body = request.body.has_value();
  transfer->has_form = request.file_part.has_value();
  transfer->timeout = request.timeout;
  transfer->deadline = std::chrono::steady_clock::now() + request.timeout;
  transfer->max_body = request.max_body;
  transfer->shown_url = redact_url(request.url);
  transfer->easy = CurlEasy::adopt(curl().easy_init());
  if (!transfer->easy)
    return {nullptr, "couldn't create an HTTP client"};
  CURL* easy = transfer->easy.get();
  bool ok = true;
  set(easy, CURLOPT_URL, transfer->url.c_str(), ok);
  set(easy, CURLOPT_PROTOCOLS_STR, "http,https", ok);
  // Redirects are followed hop by hop (next_hop), to choose what each sends.
  set(easy, CURLOPT_FOLLOWLOCATION, 0L, ok);
  // Nothing carries over to the next exchange.
  set(easy, CURLOPT_FORBID_REUSE, 1L, ok);
  set(easy, CURLOPT_FRESH_CONNECT, 1L, ok);
  set(easy, CURLOPT_DNS_CACHE_TIMEOUT, 0L, ok);
  set(easy, CURLOPT_SSL_SESSIONID_CACHE, 0L, ok);
  set(easy, CURLOPT_NOSIGNAL, 1L, ok);
  set(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L, ok);
  set(easy, CURLOPT_ERRORBUFFER, transfer->error, ok);
  set(easy, CURLOPT_HEADERFUNCTION, on_header, ok);
  set(easy, CURLOPT_HEADERDATA, transfer.get(), ok);
  set(easy, CURLOPT_WRITEFUNCTION, on_body, ok);
  set(easy, CURLOPT_WRITEDATA, transfer.get(), ok);

  const bool has_body = transfer->has_body;
  if (request.method == "GET" && !has_body)
    set(easy, CURLOPT_HTTPGET, 1L, ok);
  else if (request.method == "POST" && (has_body || request.file_part))
    set(easy, CURLOPT_POST, 1L, ok);
  else
    set(easy, CURLOPT_CUSTOMREQUEST, transfer->method.c_str(), ok);

  auto set_body = [&] {
    transfer->request_body = std::move(*request.body);
    set(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->request_body.size()),
        ok);
    set(easy, CURLOPT_POSTFIELDS, transfer->request_body.data(), ok);
  };
  auto set_form = [&] {
    const FilePart& file = *request.file_part;
    transfer->mime = CurlMime::adopt(curl().mime_init(easy));
    curl_mimepart* part = transfer->mime ? curl().mime_addpart(transfer->mime.get()) : nullptr;
    if (!part || curl().mime_name(part, file.field_name.c_str()) != CURLE_OK ||
        curl().mime_filename(part, file.file_name.c_str()) != CURLE_OK ||
        curl().mime_type(part, file.media_type.c_str()) != CURLE_OK ||
        curl().mime_data(part, file.bytes.data(), file.bytes.size()) != CURLE_OK) {
      ok = false;
      return;
    }
    set(easy, CURLOPT_MIMEPOST, transfer->mime.get(), ok);
  };

  // The page's headers come after the form, so a header it passes replaces
  // the form's own.
  if (request.file_part) {
    set_form();
    set_headers(*transfer, ok);
  } else {
    set_headers(*transfer, ok);
    if (has_body)
      set_body();
  }
  set(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()), ok);
  if (!ok)
    return {nullptr, "couldn't set up the HTTP request"};
  return {std::move(transfer), std::nullopt};
}

} // namespace

std::optional<std::string> header_fault(const Header& header) {
  const auto& [name, value] = header;
  if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) {
        return is_token_char(static_cast<unsigned char>(c));
      }))
    return fmt::format("invalid HTTP header name \"{}\"", name);
  // Visible characters, blanks and bytes above ASCII; no control character
  // (a line break would start a header of its own). The value may be secret,
  // so it is not quoted.
  bool valid = std::all_of(value.begin(), value.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte == '\t' || (byte >= 0x20 && byte != 0x7f);
  });
  if (!valid)
    return fmt::format("invalid HTTP header value for \"{}\"", name);
  return std::nullopt;
}

bool same_origin(std::string_view from, std::string_view to) {
  struct Origin {
    std::string scheme, host, port;
  };
  const auto origin_of = [](std::string_view url) -> std::optional<Origin> {
    auto parsed = CurlUrl::adopt(curl().url());
    if (!parsed ||
        curl().url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK)
      return std::nullopt;
    Origin origin;
    for (auto [part, out] : {std::pair{CURLUPART_SCHEME, &origin.scheme},
                             {CURLUPART_HOST, &origin.host},
                             {CURLUPART_PORT, &origin.port}}) {
      char* text = nullptr;
      if (curl().url_get(parsed.get(), part, &text, CURLU_DEFAULT_PORT) != CURLUE_OK)
        return std::nullopt;
      *out = text;
      curl().free(text);
    }
    return origin;
  };
  auto a = origin_of(from);
  auto b = origin_of(to);
  return a && b && equal_nocase(a->scheme, b->scheme) && equal_nocase(a->host, b->host) &&
         a->port == b->port;
}

void start_exchange(Request request, Done done) {
  // First, so curl's global set-up has run before any handle is made.
  TransferThread* transfers = nullptr;
  try {
    transfers = &TransferThread::instance();
  } catch (const std::exception& e) {
    done(Failure{FailedAt::BeforeHead, e.what()});
    return;
  }
  Setup setup;
  try {
    setup = prepare(request);
  } catch (const std::bad_alloc&) {
    setup.fault = "out of memory";
  }
  if (setup.fault) {
    done(Failure{FailedAt::BeforeHead, std::move(*setup.fault)});
    return;
  }
  setup.transfer->done = std::move(done);
  transfers->submit(std::move(setup.transfer));
}

} // namespace tevarion::http
