#pragma once

// A bare HTTP/1.1 client on raw sockets for the host's tests: it sends exactly
// the bytes a test gives, can stall half-way like a slow browser, and reads
// the reply until the server closes.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace test_support {

struct HttpReply {
  int status = 0;
  std::string head; // the status line and the headers, without the blank line
  std::string body;

  // The value of the header of that name (any case), or nullopt.
  [[nodiscard]] std::optional<std::string> header(std::string_view name) const {
    std::size_t at = head.find("\r\n");
    while (at != std::string::npos) {
      at += 2;
      std::size_t end = head.find("\r\n", at);
      std::string_view line =
          std::string_view(head).substr(at, end == std::string::npos ? end : end - at);
      std::size_t colon = line.find(':');
      if (colon == name.size() &&
          std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) ==
                   std::tolower(static_cast<unsigned char>(b));
          })) {
        std::string_view value = line.substr(colon + 1);
        while (value.starts_with(' '))
          value.remove_prefix(1);
        return std::string(value);
      }
      at = end;
    }
    return std::nullopt;
  }
};

// What came back, split into head and body; status 0 when nothing did.
inline HttpReply parse_http_reply(const std::string& raw) {
  HttpReply reply;
  std::size_t head_end = raw.find("\r\n\r\n");
  if (head_end == std::string::npos)
    return reply;
  reply.head = raw.substr(0, head_end);
  reply.body = raw.substr(head_end + 4);
  if (reply.head.starts_with("HTTP/1.") && reply.head.size() >= 12)
    reply.status = std::stoi(reply.head.substr(9, 3));
  return reply;
}

// One connection to 127.0.0.1:port.
class ProbeConnection {
public:
  explicit ProbeConnection(int port) {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_fd < 0)
      throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ProbeConnection(const ProbeConnection&) = delete;
  ProbeConnection& operator=(const ProbeConnection&) = delete;
  ~ProbeConnection() { ::close(m_fd); }

  [[nodiscard]] bool connected() const { return m_connected; }

  // False when the bytes could not all be handed over (the server went away).
  bool send(std::string_view bytes) const {
    return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }

  // Everything until the server closes, or what came within `wait`.
  [[nodiscard]] std::string
  read_all(std::chrono::milliseconds wait = std::chrono::seconds(10)) const {
    std::string received;
    auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0)
        return received;
      pollfd ready{m_fd, POLLIN, 0};
      if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
        return received;
      char chunk[4096];
      ssize_t got = ::recv(m_fd, chunk, sizeof chunk, 0);
      if (got <= 0)
        return received;
      received.append(chunk, static_cast<std::size_t>(got));
    }
  }

  // True once the server has closed its side (EOF or reset within `wait`).
  [[nodiscard]] bool closed_by_server(std::chrono::milliseconds wait) const {
    pollfd ready{m_fd, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(wait.count())) <= 0)
      return false;
    char byte;
    return ::recv(m_fd, &byte, 1, MSG_PEEK) <= 0;
  }

private:
  int m_fd = -1;
  bool m_connected = false;
};

// Whether anything accepts connections on 127.0.0.1:port.
inline bool port_accepts(int port) {
  return ProbeConnection(port).connected();
}

// A GET of the request target, with the headers a browser sends.
inline std::string get_request(std::string_view target, int port) {
  return "GET " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nAccept: text/html\r\nConnection: keep-alive\r\n\r\n";
}

inline HttpReply get(int port, std::string_view target) {
  ProbeConnection connection(port);
  if (!connection.connected())
    return {};
  connection.send(get_request(target, port));
  return parse_http_reply(connection.read_all());
}

// A GET of an http://127.0.0.1:port URL, as a browser reads it (no path
// means "/").
inline HttpReply get_url(std::string_view url) {
  constexpr std::string_view prefix = "http://127.0.0.1:";
  if (!url.starts_with(prefix))
    throw std::runtime_error("not a loopback URL: " + std::string(url));
  url.remove_prefix(prefix.size());
  std::size_t port_end = url.find_first_not_of("0123456789");
  int port = std::stoi(std::string(url.substr(0, port_end)));
  std::string target(port_end == std::string_view::npos ? "" : url.substr(port_end));
  if (target.empty() || target.front() == '?')
    target.insert(0, "/");
  return get(port, target);
}

} // namespace test_support
