/*
 * The constructor opens the socket and starts one thread that accepts connections; each connection
 * then gets a thread of its own, which reads a single request, records it, asks the script for a
 * reply and plays it back. Recorded requests and connection threads are shared under one mutex,
 * while the stop flag and the connection count are atomics. The script runs on the connection
 * threads, so overlapping connections can call it at the same time. Destruction stops the
 * accepting thread first and then waits for every connection to finish.
 */
#pragma once

// A scripted HTTP/1.1 server on 127.0.0.1 for the host's tests: it records
// every request and plays the reply the test scripts, chunk by chunk, with
// pauses in between where a test needs a slow server.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace test_support {

struct ReceivedRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The value of the first header of that name (any case), or "" when absent.
  [[nodiscard]] std::string header(std::string_view name) const {
    // The cast to unsigned char matters because tolower is undefined for negative values other
    // than EOF, and plain char may be signed.
    for (const auto& [key, value] : headers) {
      if (key.size() == name.size() &&
          std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) ==
                   std::tolower(static_cast<unsigned char>(b));
          }))
        return value;
    }
    return "";
  }
  // Tells an absent header from one sent with an empty value, since header() returns "" for both.
  [[nodiscard]] bool has_header(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& header) {
      return header.first.size() == name.size() &&
             std::equal(header.first.begin(), header.first.end(), name.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
             });
    });
  }
};

struct ScriptedReply {
  struct Chunk {
    // Slept through before these bytes are sent, so a pause on the first chunk delays the whole
    // reply.
    std::chrono::milliseconds pause_before{0};
    std::string bytes;
  };
  std::vector<Chunk> chunks;

  // A whole reply at once, with Content-Length.
  static ScriptedReply of(int status, std::string_view reason, std::string body,
                          std::vector<std::pair<std::string, std::string>> headers = {}) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
    for (const auto& [name, value] : headers)
      head += name + ": " + value + "\r\n";
    // Counts the body's bytes, so "hello" gives 5. The blank line after Connection: close ends the
    // head.
    head += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    return {{{std::chrono::milliseconds(0), head + body}}};
  }
  // Appends raw bytes to be sent later, exactly as given; a Content-Length already written by of()
  // does not grow with them. Returns the same object so that calls can be chained.
  ScriptedReply& then(std::chrono::milliseconds pause, std::string bytes) {
    chunks.push_back({pause, std::move(bytes)});
    return *this;
  }
};

class LoopbackServer {
public:
  using Script = std::function<ScriptedReply(const ReceivedRequest&)>;

  explicit LoopbackServer(Script script) : m_script(std::move(script)) {
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listener < 0)
      throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, so servers in parallel tests don't collide.
    // getsockname below reads back the chosen one.
    address.sin_port = 0;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 256) != 0)
      throw std::runtime_error("bind/listen failed");
    socklen_t size = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
    m_port = ntohs(address.sin_port);
    // Started last, when the listener is ready and all members are built, because the new thread
    // uses them at once. Clients can connect as soon as the constructor returns; the kernel queues
    // them until they are accepted.
    m_acceptor = std::thread([this] { accept_loop(); });
  }
  // The threads hold this object's address, so a copy could not take them over.
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;
  ~LoopbackServer() {
    m_stopping = true;
    // Joined before the listener is closed and the connections are collected: after this no thread
    // polls the descriptor or adds to m_connections.
    m_acceptor.join();
    ::close(m_listener);
    std::vector<std::thread> connections;
    {
      // The threads are moved out under the lock but joined without it. A connection still being
      // served needs the same mutex to record its request, so joining while holding it would
      // deadlock.
      std::lock_guard lock(m_mutex);
      connections.swap(m_connections);
    }
    for (auto& connection : connections)
      connection.join();
  }

  [[nodiscard]] int port() const { return m_port; }
  [[nodiscard]] std::string url(std::string_view path = "/") const {
    return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
  }
  // Returns a copy, since connection threads may append while the test looks at the result.
  [[nodiscard]] std::vector<ReceivedRequest> requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
  }
  // Counts accepted connections, including those that close before sending a full head, so it can
  // exceed the number of recorded requests.
  [[nodiscard]] int connections() const { return m_accepted.load(); }

private:
  void accept_loop() {
    while (!m_stopping) {
      pollfd ready{m_listener, POLLIN, 0};
      // Waits at most 20 ms at a time so that m_stopping is noticed soon; a bare accept could
      // block forever with no client.
      if (::poll(&ready, 1, 20) <= 0)
        continue;
      int client = ::accept(m_listener, nullptr, nullptr);
      if (client < 0)
        continue;
      ++m_accepted;
      std::lock_guard lock(m_mutex);
      m_connections.emplace_back([this, client] { serve(client); });
    }
  }

  // Appends whatever arrives next, up to 16 KiB, to the buffer. False means that nothing more will
  // be read: the peer closed, an error occurred or 5 seconds passed in silence.
  static bool read_more(int fd, std::string& buffer) {
    char chunk[16384];
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, 5000) <= 0)
      return false;
    ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
    if (got <= 0)
      return false;
    buffer.append(chunk, static_cast<std::size_t>(got));
    return true;
  }

  void serve(int fd) {
    std::string buffer;
    std::size_t head_end;
    // The head may arrive in pieces, so the whole buffer is searched again after each read. A
    // connection that ends before the blank line is closed without being recorded or answered.
    while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos) {
      if (!read_more(fd, buffer)) {
        ::close(fd);
        return;
      }
    }
    ReceivedRequest request = parse_head(buffer.substr(0, head_end));
    std::size_t length = 0;
    if (request.has_header("Content-Length"))
      length = std::stoul(request.header("Content-Length"));
    // Drops the head and its four-byte terminator; what remains is the part of the body that came
    // along with the head.
    buffer.erase(0, head_end + 4);
    // Without a Content-Length the length is 0 and the body stays empty. If the client stops
    // early, the shorter body is recorded as it is.
    while (buffer.size() < length && read_more(fd, buffer)) {
    }
    request.body = buffer.substr(0, length);
    {
      // Recorded before the script runs, so a request is already visible in requests() while its
      // reply is being prepared or paused. The lock is released first, which lets the script call
      // requests() itself.
      std::lock_guard lock(m_mutex);
      m_requests.push_back(request);
    }
    ScriptedReply reply = m_script(request);
    for (const auto& chunk : reply.chunks) {
      std::this_thread::sleep_for(chunk.pause_before);
      // MSG_NOSIGNAL turns a write to a client that hung up into an error return; otherwise
      // SIGPIPE could end the test process.
      if (::send(fd, chunk.bytes.data(), chunk.bytes.size(), MSG_NOSIGNAL) < 0)
        break;
    }
    ::shutdown(fd, SHUT_WR);
    // Lets the client read to the end before the socket goes.
    std::string rest;
    // Stops when the client closes, stays silent for 5 seconds or has sent 1 MiB more.
    while (read_more(fd, rest) && rest.size() < (1u << 20)) {
    }
    ::close(fd);
  }

  // Expects the head without its closing blank line, so the last line has no "\r\n" and runs to
  // the end of the string.
  static ReceivedRequest parse_head(const std::string& head) {
    ReceivedRequest request;
    std::size_t line_end = head.find("\r\n");
    std::string first = head.substr(0, line_end);
    std::size_t space = first.find(' ');
    request.method = first.substr(0, space);
    // The target lies between the first and the last space. In "GET /a HTTP/1.1" these are at 3
    // and 6, so 6 - 3 - 1 = 2 characters from index 4 give "/a".
    request.target = first.substr(space + 1, first.rfind(' ') - space - 1);
    std::size_t at = line_end == std::string::npos ? head.size() : line_end + 2;
    while (at < head.size()) {
      std::size_t end = head.find("\r\n", at);
      if (end == std::string::npos)
        end = head.size();
      std::string line = head.substr(at, end - at);
      std::size_t colon = line.find(':');
      // Lines without a colon are skipped. Spaces before the value are dropped, and a value of
      // nothing but spaces becomes "".
      if (colon != std::string::npos) {
        std::size_t value = line.find_first_not_of(' ', colon + 1);
        request.headers.emplace_back(
            line.substr(0, colon), value == std::string::npos ? std::string() : line.substr(value));
      }
      at = end + 2;
    }
    return request;
  }

  Script m_script;
  int m_listener = -1;
  int m_port = 0;
  std::atomic<bool> m_stopping = false;
  std::atomic<int> m_accepted = 0;
  std::thread m_acceptor;
  // Guards m_connections and m_requests; mutable so that the const requests() can lock it.
  mutable std::mutex m_mutex;
  std::vector<std::thread> m_connections;
  std::vector<ReceivedRequest> m_requests;
};

} // namespace test_support
