// Peak memory of the bridge commands alone (no window, no page) while they
// read a large answer: the process's peak resident size is reset before each
// call and read after its reply is built, and the growth is printed as
// copies of the body. The server is a child process, so its memory does not
// count. Sizes in MiB as arguments (default 16 48).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "run_command.h"
#include "tevarion/http_proxy.h"
#include "tevarion/ollama_proxy.h"

namespace {

// Converts both ways: path numbers to bytes in the server, reply bytes back to MiB in the printed
// line.
constexpr std::size_t k_mib = 1024 * 1024;

// Serves GET/POST /<MiB> with a JSON-like body of that size, until killed.
[[noreturn]] void serve(int listener) {
  for (;;) {
    int client = ::accept(listener, nullptr, nullptr);
    if (client < 0)
      continue;
    std::string head;
    char chunk[4096];
    // One recv may bring just part of the head, so pieces are joined until the blank line that
    // ends it. A POST body may still be unread then; the drain at the end takes it.
    while (head.find("\r\n\r\n") == std::string::npos) {
      ssize_t got = ::recv(client, chunk, sizeof chunk, 0);
      if (got <= 0)
        break;
      head.append(chunk, static_cast<std::size_t>(got));
    }
    // Skips the space after the method and the slash. In "GET /16 HTTP/1.1" the space is at 3, so
    // the number starts at 5; stoul stops at the next space and 16 becomes 16777216 bytes.
    const std::size_t path = head.find(' ') + 2;
    const std::size_t bytes = std::stoul(head.substr(path)) * k_mib;
    const std::string unit = R"({"key":"PROJ-1","summary":"A story with \"quotes\""},)";
    std::string body;
    body.reserve(bytes + unit.size());
    // Appending whole units can overshoot by less than one unit, which the reserve above allows
    // for, so the buffer is not reallocated. The resize then cuts to the exact size, often in the
    // middle of an object: the body need not parse as JSON.
    while (body.size() < bytes)
      body += unit;
    body.resize(bytes);
    std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    std::string().swap(body);
    // send may take just part of the reply. MSG_NOSIGNAL turns a client that hung up into an error
    // here; a SIGPIPE would end the server and leave the later sizes without one.
    for (std::size_t sent = 0; sent < reply.size();) {
      ssize_t put = ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (put <= 0)
        break;
      sent += static_cast<std::size_t>(put);
    }
    ::shutdown(client, SHUT_WR);
    // Waits for the client to close and discards what it still sent. Closing a socket with unread
    // input makes TCP reset the connection, which can cost the client the end of its reply.
    while (::recv(client, chunk, sizeof chunk, 0) > 0) {
    }
    ::close(client);
  }
}

// Reads a line such as "VmRSS:   20480 kB": stod skips the blanks and stops at the unit, giving
// 20480 / 1024 = 20 MiB. A field that is absent gives 0.
double status_mib(const std::string& field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with(field + ":"))
      return std::stod(line.substr(field.size() + 1)) / 1024.0;
  }
  return 0;
}

// Writing 5 sets the kernel's peak (VmHWM) back to the current resident size. The temporary stream
// is closed at the end of the statement, so the reset is done before this returns.
void reset_peak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace

int main(int argc, char** argv) {
  std::vector<std::size_t> sizes;
  for (int i = 1; i < argc; ++i)
    sizes.push_back(std::stoul(argv[i]));
  if (sizes.empty())
    sizes = {16, 48};

  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed sin_port lets bind choose a free port; getsockname then writes the chosen one back
  // into address, for the base URL below.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 16) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::perror("listen");
    return 1;
  }
  // Forked after listen, so a request sent before the child reaches accept waits in the backlog
  // and is not refused.
  const pid_t server = ::fork();
  if (server == 0)
    serve(listener);
  ::close(listener);
  const std::string base = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";

  using Command = std::function<void(shell::CommandCall)>;
  // The two commands take different JSON, so each is paired with a function that builds its
  // arguments from the URL.
  struct Bridge {
    const char* name;
    Command command;
    std::function<nlohmann::json(const std::string&)> args;
  };
  const Bridge bridges[] = {
      {"native_http_request",
       [](shell::CommandCall call) {
         tevarion::native_http_request_within(std::move(call), std::chrono::seconds(60));
       },
       [](const std::string& url) {
         return nlohmann::json{
             {"url", url}, {"method", "GET"}, {"headers", nlohmann::json::object()}};
       }},
      {"ollama_post",
       [](shell::CommandCall call) {
         tevarion::ollama_post_within(std::move(call), std::chrono::seconds(60));
       },
       [](const std::string& url) {
         return nlohmann::json{{"url", url}, {"body", "{}"}};
       }},
  };
  for (std::size_t size : sizes) {
    for (const auto& bridge : bridges) {
      // Read before the reset and the call, as the base for the growth. At rest 20 MiB and a peak
      // of 68 MiB for a 16 MiB body give 48 MiB, printed as 3.0x.
      const double rest = status_mib("VmRSS");
      reset_peak();
      shell::ReplyOutcome outcome = test_support::run_command(
          bridge.command, bridge.name, bridge.args(base + std::to_string(size)),
          std::chrono::seconds(120));
      const double peak = status_mib("VmHWM");
      const double growth = peak - rest;
      std::printf("%s, %zu MiB body, the command alone: peak %.0f MiB, at rest %.0f MiB, growth "
                  "%.0f MiB = %.1fx the body (%s, %.1f MiB reply)\n",
                  bridge.name, size, peak, rest, growth, growth / static_cast<double>(size),
                  outcome.kind == shell::ReplyOutcome::Kind::Failure ? "failed" : "answered",
                  static_cast<double>(outcome.payload.size()) / k_mib);
    }
  }
  ::kill(server, SIGTERM);
  ::waitpid(server, nullptr, 0);
  return 0;
}
