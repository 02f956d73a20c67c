#include <algorithm>
#include <cctype>
#include <curl/curl.h>
#include <fmt/format.h>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "shell/runtime.h"
#include "shell_support/curl.h"
#include "tevarion/http_client.h"

namespace tevarion::http {

namespace {

using shell::support::CurlEasy;
using shell::support::CurlMime;
using shell::support::CurlSlist;
using shell::support::CurlUrl;

constexpr long k_max_redirects = 10;

struct Transfer {
  CurlSlist header_list;
  CurlMime mime;
  std::string request_body;
  std::string response_body;
  // Tracks the head being read: a 1xx or a redirect that is followed is not
  // the final one.
  bool location_seen = false;
  bool final_head = false;
  char error[CURL_ERROR_SIZE] = {};
  Done done;
  // Last, so it is cleaned up first: it points into the members above.
  CurlEasy easy;
};

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

size_t on_header(char* data, size_t size, size_t count, void* user) noexcept {
  auto* transfer = static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  if (starts_with_nocase(line, "HTTP/")) {
    transfer->location_seen = false;
    transfer->final_head = false;
  } else if (starts_with_nocase(line, "location:")) {
    transfer->location_seen = true;
  } else if (line == "\r\n" || line == "\n") {
    long code = 0;
    curl_easy_getinfo(transfer->easy.get(), CURLINFO_RESPONSE_CODE, &code);
    bool redirect = code >= 300 && code < 400 && transfer->location_seen;
    transfer->final_head = code >= 200 && !redirect;
  }
  return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) noexcept {
  auto* transfer = static_cast<Transfer*>(user);
  try {
    transfer->response_body.append(data, size * count);
  } catch (...) {
    return 0; // aborts the transfer with a write error
  }
  return size * count;
}

std::string failure_text(const Transfer& transfer, CURLcode code) {
  if (transfer.error[0] != '\0')
    return transfer.error;
  return curl_easy_strerror(code);
}

void finish(std::unique_ptr<Transfer> transfer, CURLcode code) {
  Outcome outcome = [&]() -> Outcome {
    if (code != CURLE_OK) {
      return Failure{transfer->final_head ? FailedAt::Body : FailedAt::BeforeHead,
                     failure_text(*transfer, code)};
    }
    long status = 0;
    curl_easy_getinfo(transfer->easy.get(), CURLINFO_RESPONSE_CODE, &status);
    const char* content_type = nullptr;
    curl_easy_getinfo(transfer->easy.get(), CURLINFO_CONTENT_TYPE, &content_type);
    return Response{static_cast<std::uint16_t>(status), content_type ? content_type : "",
                    std::move(transfer->response_body)};
  }();
  // Decoding and answering are the runtime's work, not the transfer thread's.
  shell::runtime::spawn([done = std::move(transfer->done), outcome = std::move(outcome)]() mutable {
    done(std::move(outcome));
  });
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
    curl_multi_wakeup(m_multi);
  }

private:
  TransferThread() {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      throw std::runtime_error("couldn't set up the HTTP client library");
    m_multi = curl_multi_init();
    if (!m_multi)
      throw std::runtime_error("couldn't create the HTTP transfer set");
    // Each exchange has a connection of its own, never a stream on another's.
    curl_multi_setopt(m_multi, CURLMOPT_PIPELINING, CURLPIPE_NOTHING);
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
      curl_multi_poll(m_multi, nullptr, 0, running.empty() ? k_idle_wait_ms : k_busy_wait_ms,
                      nullptr);
    }
  }

  void step(std::map<CURL*, std::unique_ptr<Transfer>>& running) {
    std::vector<std::unique_ptr<Transfer>> incoming;
    {
      std::lock_guard lock(m_mutex);
      incoming.swap(m_incoming);
    }
    for (auto& transfer : incoming) {
      CURL* easy = transfer->easy.get();
      auto [it, inserted] = running.emplace(easy, std::move(transfer));
      CURLMcode added = curl_multi_add_handle(m_multi, easy);
      if (added != CURLM_OK) {
        auto refused = std::move(it->second);
        running.erase(it);
        finish_refused(std::move(refused), curl_multi_strerror(added));
      }
    }
    int still_running = 0;
    curl_multi_perform(m_multi, &still_running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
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
      curl_multi_remove_handle(m_multi, easy);
      finish(std::move(transfer), result);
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

bool has_header(const std::vector<Header>& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(), [&](const Header& header) {
    return header.first.size() == name.size() && starts_with_nocase(header.first, name);
  });
}

// curl's own URL check, without its guess of a missing scheme: a bare
// "host:port/path" is refused, as it is not an absolute URL.
std::optional<std::string> url_fault(const std::string& url) {
  // curl would stop reading at the NUL and request a different URL.
  if (url.find('\0') != std::string::npos)
    return "the URL contains a NUL character";
  auto parsed = CurlUrl::adopt(curl_url());
  if (!parsed)
    return "out of memory";
  CURLUcode code = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0);
  if (code == CURLUE_OK)
    return std::nullopt;
  // curl reads "localhost:11434/api" as the scheme "localhost".
  if (url.find("://") == std::string::npos)
    return "the URL has no scheme such as http://";
  return std::string(curl_url_strerror(code));
}

struct Setup {
  std::unique_ptr<Transfer> transfer;
  std::optional<std::string> fault;
};

template <typename T> void set(CURL* easy, CURLoption option, T value, bool& ok) {
  if (curl_easy_setopt(easy, option, value) != CURLE_OK)
    ok = false;
}

void append_header(Transfer& transfer, const std::string& line) {
  curl_slist* grown = curl_slist_append(transfer.header_list.get(), line.c_str());
  if (!grown)
    throw std::bad_alloc();
  // curl_slist_append returns the same head once the list exists.
  (void)transfer.header_list.release();
  transfer.header_list = CurlSlist::adopt(grown);
}

std::string header_line(const Header& header) {
  // "Name:" alone would remove curl's own header of that name; "Name;" sends
  // it with an empty value.
  if (header.second.empty())
    return header.first + ";";
  return header.first + ": " + header.second;
}

Setup prepare(Request& request) {
  if (auto fault = url_fault(request.url))
    return {nullptr, std::move(fault)};
  for (const auto& header : request.headers) {
    if (auto fault = header_fault(header))
      return {nullptr, std::move(fault)};
  }

  auto transfer = std::make_unique<Transfer>();
  transfer->easy = CurlEasy::adopt(curl_easy_init());
  if (!transfer->easy)
    return {nullptr, "couldn't create an HTTP client"};
  CURL* easy = transfer->easy.get();
  bool ok = true;
  set(easy, CURLOPT_URL, request.url.c_str(), ok);
  set(easy, CURLOPT_PROTOCOLS_STR, "http,https", ok);
  set(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https", ok);
  set(easy, CURLOPT_FOLLOWLOCATION, 1L, ok);
  set(easy, CURLOPT_MAXREDIRS, k_max_redirects, ok);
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

  bool has_body = request.body.has_value();
  if (request.method == "GET" && !has_body)
    set(easy, CURLOPT_HTTPGET, 1L, ok);
  else if (request.method == "POST" && (has_body || request.file_part))
    set(easy, CURLOPT_POST, 1L, ok); // keeps curl's POST rules on redirects
  else
    set(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str(), ok);

  auto set_headers = [&] {
    for (const auto& header : request.headers)
      append_header(*transfer, header_line(header));
    // curl would add these to a body of its own accord.
    if (has_body && !has_header(request.headers, "Content-Type"))
      append_header(*transfer, "Content-Type:");
    if ((has_body || request.file_part) && !has_header(request.headers, "Expect"))
      append_header(*transfer, "Expect:");
    if (transfer->header_list)
      set(easy, CURLOPT_HTTPHEADER, transfer->header_list.get(), ok);
  };
  auto set_body = [&] {
    transfer->request_body = std::move(*request.body);
    set(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->request_body.size()),
        ok);
    set(easy, CURLOPT_POSTFIELDS, transfer->request_body.data(), ok);
  };
  auto set_form = [&] {
    const FilePart& file = *request.file_part;
    transfer->mime = CurlMime::adopt(curl_mime_init(easy));
    curl_mimepart* part = transfer->mime ? curl_mime_addpart(transfer->mime.get()) : nullptr;
    if (!part || curl_mime_name(part, file.field_name.c_str()) != CURLE_OK ||
        curl_mime_filename(part, file.file_name.c_str()) != CURLE_OK ||
        curl_mime_type(part, file.media_type.c_str()) != CURLE_OK ||
        curl_mime_data(part, file.bytes.data(), file.bytes.size()) != CURLE_OK) {
      ok = false;
      return;
    }
    set(easy, CURLOPT_MIMEPOST, transfer->mime.get(), ok);
  };

  // The page's headers come after the form, so a header it passes replaces
  // the form's own.
  if (request.file_part) {
    set_form();
    set_headers();
  } else {
    set_headers();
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
