/*
 * Runs a small HTTP server on the loopback address that collects request targets and answers them
 * with a page. start() binds the port and starts a thread that runs the io_context and looks after
 * the connections. A request goes from accept_next through read_head into a queue guarded by the
 * mutex, from which next() takes it on the caller's thread. answer() and close() reach the
 * connections by posting work to the listener's thread. The expected order is start, port,
 * repeated next and answer, then close, which the destructor also calls.
 */
#include <fcntl.h>

#include <algorithm>
#include <array>
#include <asio/buffers_iterator.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/read_until.hpp>
#include <asio/steady_timer.hpp>
#include <asio/streambuf.hpp>
#include <asio/write.hpp>
#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <fmt/format.h>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>

#include "tevarion/google_auth.h"

namespace tevarion::google_auth {

namespace {

using namespace std::chrono_literals;
using asio::ip::tcp;

// A redirect's head is a few hundred bytes; anything far larger is not one.
constexpr std::size_t k_max_head_size = std::size_t{16} * 1024;
// Browsers open spare connections they may never use; each gets this long to
// send its head, and the listener holds this many at once.
constexpr auto k_head_timeout = 10s;
constexpr std::size_t k_max_connections = 32;
// How long an answer may take to be handed to the system.
constexpr auto k_answer_wait = 5s;

// One accepted socket with what its pending operations use. Asynchronous reads and writes refer to
// buffer and answer, so their handlers hold a shared_ptr to this object until they have run.
struct Connection {
  Connection(asio::io_context& io, std::uint64_t id)
      : socket(io), timer(io), buffer(k_max_head_size), id(id) {}
  tcp::socket socket;
  asio::steady_timer timer;
  asio::streambuf buffer;
  std::string answer;
  std::uint64_t id;
  // Set when the read ends, well or not; until then the connection counts as idle and may be
  // dropped by its timer or for a newer one.
  bool head_read = false;
};

// Keeps the listener's sockets out of the browser and every other program
// the host starts, so the port is free the moment the listener closes.
void close_on_exec(int fd) {
  int flags = ::fcntl(fd, F_GETFD);
  if (flags >= 0)
    ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}

// Failures of one incoming connection, not of the listener.
bool transient_accept_error(const std::error_code& error) {
  // The listed codes leave the acceptor usable, so accept_next carries on after them; any other
  // error goes to report() and ends accepting.
  if (error.category() != std::system_category())
    return false;
  constexpr std::array k_transient{ECONNABORTED, EINTR,       EAGAIN,    EPROTO,
                                   ENETDOWN,     ENETUNREACH, EHOSTDOWN, EHOSTUNREACH,
                                   ENONET,       ENOPROTOOPT, EOPNOTSUPP};
  return std::find(k_transient.begin(), k_transient.end(), error.value()) != k_transient.end();
}

// The target of a request head, or nullopt when its first line is not
// "METHOD target HTTP/x".
std::optional<std::string> request_target(std::string_view head) {
  // Empty lines before the request line are allowed.
  while (head.starts_with("\r\n"))
    head.remove_prefix(2);
  std::string_view line = head.substr(0, head.find("\r\n"));
  // In "GET /?code=a HTTP/1.1" the spaces are at 3 and 12, so the target is the 8 characters from
  // index 4, /?code=a. A line with fewer than two spaces has no version part and is refused, as is
  // a target that itself contains a space.
  auto first_space = line.find(' ');
  auto last_space = line.rfind(' ');
  if (first_space == std::string_view::npos || first_space == 0 || last_space == first_space ||
      !line.substr(last_space + 1).starts_with("HTTP/"))
    return std::nullopt;
  std::string_view target = line.substr(first_space + 1, last_space - first_space - 1);
  if (target.empty() || target.find(' ') != std::string_view::npos)
    return std::nullopt;
  return std::string(target);
}

// The Date header; fixed English names, whatever the process locale.
std::string http_date() {
  constexpr std::array<std::string_view, 7> k_days{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  constexpr std::array<std::string_view, 12> k_months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  return fmt::format("{}, {:02} {} {} {:02}:{:02}:{:02} GMT", k_days[utc.tm_wday], utc.tm_mday,
                     k_months[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

std::string http_response(std::string_view page) {
  return fmt::format("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: {}\r\n"
                     "Date: {}\r\nConnection: close\r\n\r\n{}",
                     page.size(), http_date(), page);
}

} // namespace

struct RedirectListener::Impl {
  // First, so it is destroyed last: every socket below belongs to it.
  asio::io_context io;
  // Keeps io.run() from returning while nothing is pending; close() resets it to let the thread
  // end.
  asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
  tcp::acceptor acceptor{io};
  std::uint16_t port = 0;
  std::thread thread;

  // The listener's thread alone touches these.
  std::map<std::uint64_t, std::shared_ptr<Connection>> connections;
  std::uint64_t next_id = 0;
  bool closing = false;

  // Shared with the waiting thread.
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<Incoming> queue;
  // The first failure is kept and later ones are discarded. next() copies it out, so it comes back
  // on each later call once the queue is empty.
  std::optional<std::string> failure;

  void report(std::string text) {
    {
      std::lock_guard lock(mutex);
      if (!failure)
        failure = std::move(text);
    }
    ready.notify_all();
  }

  void enqueue(Incoming incoming) {
    {
      std::lock_guard lock(mutex);
      queue.push_back(std::move(incoming));
    }
    ready.notify_all();
  }

  // Closing aborts the pending operations, whose handlers still run later and may call this again;
  // the second call changes nothing, since close errors are ignored and erasing an absent id has
  // no effect.
  void drop(Connection& connection) {
    std::error_code ignored;
    connection.timer.cancel();
    connection.socket.close(ignored);
    connections.erase(connection.id);
  }

  // Idle connections (no head yet) make way for new ones, so spare or
  // hostile connections cannot keep the redirect out; ids grow with age.
  void drop_oldest_idle() {
    auto idle = std::find_if(connections.begin(), connections.end(),
                             [](const auto& entry) { return !entry.second->head_read; });
    if (idle != connections.end())
      drop(*idle->second);
  }

  // Keeps one accept pending: each handler arms the next, except on closing or a lasting error.
  // The handler owns the connection until read_head puts it in the map.
  void accept_next() {
    auto connection = std::make_shared<Connection>(io, next_id++);
    acceptor.async_accept(connection->socket, [this, connection](const std::error_code& error) {
      // closing is tested as well because an accept may have completed just before close() did its
      // work, and its handler then arrives without an error.
      if (closing || error == asio::error::operation_aborted)
        return;
      if (error && !transient_accept_error(error)) {
        report(error.message());
        return;
      }
      if (!error) {
        close_on_exec(connection->socket.native_handle());
        // At 32 connections the oldest idle one makes room; if all 32 have sent their heads and
        // await answers, nothing is freed and the new one is closed instead.
        if (connections.size() >= k_max_connections)
          drop_oldest_idle();
        if (connections.size() < k_max_connections)
          read_head(connection);
        else
          drop(*connection);
      }
      accept_next();
    });
  }

  void read_head(const std::shared_ptr<Connection>& connection) {
    connections.emplace(connection->id, connection);
    connection->timer.expires_after(k_head_timeout);
    // Holds the connection weakly so that a waiting timer does not keep a dropped one alive.
    // head_read is tested too, because cancel() cannot recall a handler that is already queued.
    connection->timer.async_wait(
        [this, weak = std::weak_ptr<Connection>(connection)](const std::error_code& error) {
          auto alive = weak.lock();
          if (error || !alive || alive->head_read)
            return;
          drop(*alive);
        });
    asio::async_read_until(connection->socket, connection->buffer, "\r\n\r\n",
                           [this, connection](const std::error_code& error, std::size_t head_size) {
                             connection->head_read = true;
                             connection->timer.cancel();
                             if (error) {
                               drop(*connection);
                               return;
                             }
                             // head_size counts up to and including the blank line; the buffer may
                             // hold further bytes, which are left out.
                             auto data = connection->buffer.data();
                             std::string head(asio::buffers_begin(data),
                                              asio::buffers_begin(data) +
                                                  static_cast<std::ptrdiff_t>(head_size));
                             auto target = request_target(head);
                             if (!target) {
                               drop(*connection);
                               return;
                             }
                             // The connection stays in the map, its timer cancelled, until
                             // answer() or close() deals with it.
                             enqueue(Incoming{std::move(*target), connection->id});
                           });
  }

  // An exception from a handler leaves io.run() without stopping the context, so calling it again
  // carries on with the remaining handlers. The normal return comes once close() has removed the
  // work.
  void run() {
    for (;;) {
      try {
        io.run();
        return;
      } catch (const std::exception& e) {
        report(e.what());
      } catch (...) {
        report("unknown failure");
      }
    }
  }
};

RedirectListener::RedirectListener(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

RedirectListener::~RedirectListener() {
  close();
}

shell::Result<std::unique_ptr<RedirectListener>> RedirectListener::start() {
  auto impl = std::make_unique<Impl>();
  const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), 0);
  std::error_code error;
  impl->acceptor.open(endpoint.protocol(), error);
  if (error)
    return shell::make_error(error.message());
  close_on_exec(impl->acceptor.native_handle());
  impl->acceptor.bind(endpoint, error);
  if (!error)
    impl->acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (error)
    return shell::make_error(error.message());
  impl->port = impl->acceptor.local_endpoint(error).port();
  if (error)
    return shell::make_error(error.message());
  // Armed before the thread exists, so this thread and the listener's never touch the connection
  // state at the same time.
  impl->accept_next();
  try {
    impl->thread = std::thread([raw = impl.get()] { raw->run(); });
  } catch (const std::system_error& e) {
    return shell::make_error(e.what());
  }
  return std::unique_ptr<RedirectListener>(new RedirectListener(std::move(impl)));
}

std::uint16_t RedirectListener::port() const {
  return m_impl->port;
}

RedirectListener::Next RedirectListener::next(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(m_impl->mutex);
  // A condition that already holds is honoured even past the deadline. Queued requests are handed
  // out before a failure, so a redirect that arrived earlier is not lost.
  m_impl->ready.wait_until(lock, deadline,
                           [&] { return !m_impl->queue.empty() || m_impl->failure.has_value(); });
  if (!m_impl->queue.empty()) {
    Incoming incoming = std::move(m_impl->queue.front());
    m_impl->queue.pop_front();
    return incoming;
  }
  if (m_impl->failure)
    return Failed{*m_impl->failure};
  return TimedOut{};
}

void RedirectListener::answer(std::uint64_t connection, std::string_view page) {
  // After close() no thread would run the posted work, and the wait below would last its full five
  // seconds.
  if (!m_impl->thread.joinable())
    return;
  // Shared with the handlers, because this call may give up waiting before the write ends and
  // set_value() still needs the promise then.
  auto written = std::make_shared<std::promise<void>>();
  auto done = written->get_future();
  asio::post(m_impl->io,
             [impl = m_impl.get(), connection, response = http_response(page), written]() mutable {
               auto it = impl->connections.find(connection);
               if (it == impl->connections.end()) {
                 written->set_value();
                 return;
               }
               auto target = it->second;
               target->answer = std::move(response);
               asio::async_write(target->socket, asio::buffer(target->answer),
                                 [impl, target, written](const std::error_code&, std::size_t) {
                                   std::error_code ignored;
                                   target->socket.shutdown(tcp::socket::shutdown_send, ignored);
                                   impl->drop(*target);
                                   written->set_value();
                                 });
             });
  done.wait_for(k_answer_wait);
}

void RedirectListener::close() {
  // A second call finds the thread already joined and returns, so the destructor may follow an
  // explicit close().
  if (!m_impl || !m_impl->thread.joinable())
    return;
  asio::post(m_impl->io, [impl = m_impl.get()] {
    impl->closing = true;
    std::error_code ignored;
    impl->acceptor.close(ignored);
    // drop() is not used here because it would erase from the map being iterated.
    for (auto& [id, connection] : impl->connections) {
      connection->timer.cancel();
      connection->socket.close(ignored);
    }
    impl->connections.clear();
    impl->work.reset();
  });
  // The handlers use raw pointers to Impl, so the thread must end before Impl is freed. The join
  // also means close() must not be called from the listener's own thread.
  m_impl->thread.join();
  // Freed here too, should the thread have ended before the post ran.
  std::error_code ignored;
  m_impl->acceptor.close(ignored);
}

} // namespace tevarion::google_auth
