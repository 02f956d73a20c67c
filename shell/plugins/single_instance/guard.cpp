/*
 * Lets one process per folder and identifier be the running instance and passes later launches on
 * to it. A lock file decides: claim() tries it without waiting, and the process that gets it
 * replaces the socket beside it and returns a Primary, whose thread answers connections one by
 * one. With an empty Claim the caller goes on to hand_over_to_primary(), which sends a length and
 * NUL-terminated texts, then waits for one acknowledging byte. The socket may be replaced or
 * removed only while the lock is held.
 */
#include "guard.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fmt/format.h>
#include <utility>

namespace shell::instance_guard {

namespace fs = std::filesystem;

namespace {

// The running instance gives a silent peer little time, since it answers one
// at a time; a second launch waits longer than that for its answer.
constexpr auto k_peer_timeout = std::chrono::seconds(1);
constexpr auto k_answer_timeout = std::chrono::seconds(5);
constexpr auto k_connect_retry = std::chrono::milliseconds(20);

std::string os_text(int error) {
  return std::strerror(error);
}

Error folder_error(const fs::path& folder, std::string_view reason) {
  return make_error(fmt::format("Couldn't use the folder {} for the single-instance lock: {}",
                                folder.string(), reason));
}

// Accepts an existing folder only if nobody else can reach into it.
Result<void> check_private_folder(const fs::path& folder, uid_t uid) {
  // lstat looks at the name itself, so a symbolic link is refused as no folder even when it points
  // to a suitable one.
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0)
    return folder_error(folder, os_text(errno));
  if (!S_ISDIR(info.st_mode))
    return folder_error(folder, "it is not a folder");
  if (info.st_uid != uid)
    return folder_error(folder, "it belongs to another user");
  // The mask keeps the setuid, setgid and sticky bits beside the permission bits, so 01700 is
  // refused as well as 0755.
  auto mode = info.st_mode & 07777;
  if (mode != 0700)
    return folder_error(folder, fmt::format("its permissions are {:04o}, not 0700", mode));
  return {};
}

Result<void> ensure_private_folder(const fs::path& folder, uid_t uid) {
  // The folder may exist from an earlier run or a launch at the same moment; either way the check
  // below decides, and it also catches a umask that took bits off 0700.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return make_error(
        fmt::format("Couldn't create the folder {}: {}", folder.string(), os_text(errno)));
  return check_private_folder(folder, uid);
}

// An expired limit makes recv or send fail with EAGAIN, which read_exact and write_all report as
// false. It applies to each call, not to a whole message.
void set_timeouts(int fd, std::chrono::seconds seconds) {
  timeval timeout{};
  timeout.tv_sec = seconds.count();
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

// False on end of stream, a timeout or an error.
bool read_exact(int fd, char* data, std::size_t size) {
  while (size > 0) {
    ssize_t got = recv(fd, data, size, 0);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      return false;
    data += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // Without MSG_NOSIGNAL, writing to a peer that has closed would raise SIGPIPE, which by
    // default ends the process; this way it is a plain EPIPE.
    ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR)
      continue;
    if (sent <= 0)
      return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

Result<sockaddr_un> socket_address(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  // Equal is already too long, because the terminating NUL needs a byte: with Linux's 108-byte
  // sun_path the longest path is 107 bytes.
  if (text.size() >= sizeof address.sun_path)
    return make_error(fmt::format("The socket path {} is too long", text));
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

std::string file_name(std::string_view identifier, std::string_view suffix) {
  return std::string(identifier) + std::string(suffix);
}

} // namespace

Fd::Fd(Fd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) {
    if (m_fd >= 0)
      close(m_fd);
    m_fd = std::exchange(other.m_fd, -1);
  }
  return *this;
}

Fd::~Fd() {
  if (m_fd >= 0)
    close(m_fd);
}

Result<fs::path> lock_folder(std::string_view identifier, const char* runtime_dir,
                             const fs::path& temp_root, uid_t uid) {
  // A relative value is invalid by the XDG rules and is ignored like an unset one.
  if (runtime_dir && runtime_dir[0] == '/') {
    fs::path folder(runtime_dir);
    struct stat info {};
    // The runtime folder is not created here, and a missing one is an error, not a reason to fall
    // back to temp_root: launches that chose different folders would each get a lock.
    if (stat(folder.c_str(), &info) != 0)
      return folder_error(folder, os_text(errno));
    if (!S_ISDIR(info.st_mode))
      return folder_error(folder, "it is not a folder");
    return folder;
  }
  // The uid keeps users apart in a shared temp_root: identifier "app" and uid 1000 give
  // "app-1000".
  fs::path folder = temp_root / fmt::format("{}-{}", identifier, uid);
  SHELL_TRY(ensure_private_folder(folder, uid));
  return folder;
}

std::string encode_hand_over(const HandOver& hand_over) {
  std::string message = hand_over.cwd;
  message.push_back('\0');
  for (const auto& argument : hand_over.arguments) {
    // The extra 1 is the closing NUL. Stopping at the first argument that does not fit keeps a
    // gapless prefix; skipping it would shift the later ones.
    if (message.size() + argument.size() + 1 > k_max_message_size)
      break;
    message += argument;
    message.push_back('\0');
  }
  return message;
}

std::optional<HandOver> decode_hand_over(std::string_view payload) {
  // The closing NUL guarantees that each find() below succeeds, so `end` is never npos.
  if (payload.empty() || payload.back() != '\0')
    return std::nullopt;
  HandOver hand_over;
  std::size_t start = 0;
  bool first = true;
  // For "/a", NUL, "x", NUL the first pass takes bytes 0 to 2 as the cwd and the second 3 to 4 as
  // an argument; start 5 then equals the size. Two NULs in a row give an empty argument.
  while (start < payload.size()) {
    std::size_t end = payload.find('\0', start);
    std::string part(payload.substr(start, end - start));
    if (first)
      hand_over.cwd = std::move(part);
    else
      hand_over.arguments.push_back(std::move(part));
    first = false;
    start = end + 1;
  }
  return hand_over;
}

// The thread starts in the last initializer and uses the other members at once, so m_thread must
// stay the last one declared in the class.
Primary::Primary(Fd lock, Fd listener, Fd stop, fs::path socket_path, OnHandOver on_hand_over)
    : m_lock(std::move(lock)), m_listener(std::move(listener)), m_stop(std::move(stop)),
      m_socket_path(std::move(socket_path)), m_on_hand_over(std::move(on_hand_over)),
      m_uid(geteuid()), m_thread([this] { serve(); }) {}

Primary::~Primary() {
  // serve() never reads the eventfd, so it stays readable and the thread sees it even if it is
  // busy with a peer now. The join waits for that answer, so the callback itself must not destroy
  // this object.
  std::uint64_t one = 1;
  (void)!write(m_stop.get(), &one, sizeof one);
  if (m_thread.joinable())
    m_thread.join();
  // Only while the lock is still ours is the socket surely ours too.
  unlink(m_socket_path.c_str());
}

void Primary::serve() {
  for (;;) {
    pollfd waits[2] = {{m_listener.get(), POLLIN, 0}, {m_stop.get(), POLLIN, 0}};
    if (poll(waits, 2, -1) < 0) {
      if (errno == EINTR)
        continue;
      std::fprintf(stderr, "tevarion: the single-instance guard stopped: %s\n",
                   os_text(errno).c_str());
      return;
    }
    if (waits[1].revents != 0)
      return;
    Fd connection(accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!connection) {
      // Out of descriptors, say: the pending peer stays queued, so wait a
      // little instead of spinning on it.
      if (errno != EINTR && errno != ECONNABORTED && errno != EAGAIN)
        std::this_thread::sleep_for(k_connect_retry * 5);
      continue;
    }
    // An exception that left the thread's function would call std::terminate and end the whole
    // process.
    try {
      answer(connection.get());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "tevarion: a second launch could not be handled: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "tevarion: a second launch could not be handled\n");
    }
  }
}

// Anything unexpected closes the connection without an answer; the second
// launch then reports that it was refused.
void Primary::answer(int connection) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != m_uid)
    return;
  set_timeouts(connection, k_peer_timeout);
  std::uint32_t length_be = 0;
  if (!read_exact(connection, reinterpret_cast<char*>(&length_be), sizeof length_be))
    return;
  std::size_t length = ntohl(length_be);
  // Checked before the allocation, so a peer's length cannot ask for more than 64 KiB.
  if (length == 0 || length > k_max_message_size)
    return;
  std::string payload(length, '\0');
  if (!read_exact(connection, payload.data(), payload.size()))
    return;
  auto hand_over = decode_hand_over(payload);
  if (!hand_over)
    return;
  // The byte goes out only after the callback returns: if it throws, the second launch gets no
  // answer, and if it is slow, it uses up the sender's k_answer_timeout.
  m_on_hand_over(std::move(*hand_over));
  write_all(connection, &k_ack, 1);
}

Result<Claim> claim(const fs::path& folder, std::string_view identifier,
                    Primary::OnHandOver on_hand_over) {
  fs::path lock_path = folder / file_name(identifier, ".lock");
  // O_CLOEXEC keeps an executed child from holding on to the lock. The file stays in place for
  // good: were it removed, a newcomer could lock a fresh file of the same name while the old lock
  // is still held.
  Fd lock(open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lock)
    return make_error(
        fmt::format("Couldn't open the lock file {}: {}", lock_path.string(), os_text(errno)));
  int locked = 0;
  do {
    locked = flock(lock.get(), LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0 && errno == EWOULDBLOCK)
    return Claim{};
  if (locked != 0)
    return make_error(fmt::format("Couldn't lock {}: {}", lock_path.string(), os_text(errno)));

  // Holding the lock, whatever socket is there was left by an instance that died.
  fs::path socket_path = folder / file_name(identifier, ".sock");
  SHELL_TRY_ASSIGN(sockaddr_un address, socket_address(socket_path));
  // bind() fails with EADDRINUSE on an existing name, even a dead socket's; ENOENT just means
  // there was none.
  if (unlink(socket_path.c_str()) != 0 && errno != ENOENT)
    return make_error(
        fmt::format("Couldn't remove the old socket {}: {}", socket_path.string(), os_text(errno)));
  Fd listener(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener)
    return make_error(fmt::format("Couldn't create a socket: {}", os_text(errno)));
  auto listen_error = [&](int error) {
    return make_error(
        fmt::format("Couldn't listen on {}: {}", socket_path.string(), os_text(error)));
  };
  if (bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return listen_error(errno);
  // Nobody can connect before listen(), so tightening the mode here leaves no gap.
  if (chmod(socket_path.c_str(), 0600) != 0 || listen(listener.get(), 16) != 0) {
    // unlink() may overwrite errno, so the cause is kept first.
    int error = errno;
    unlink(socket_path.c_str());
    return listen_error(error);
  }
  Fd stop(eventfd(0, EFD_CLOEXEC));
  if (!stop) {
    int error = errno;
    unlink(socket_path.c_str());
    return listen_error(error);
  }
  // The thread starts inside this constructor, so on_hand_over may be called before claim() has
  // returned.
  return Claim{std::make_unique<Primary>(std::move(lock), std::move(listener), std::move(stop),
                                         std::move(socket_path), std::move(on_hand_over))};
}

Result<void> hand_over_to_primary(const fs::path& folder, std::string_view identifier,
                                  const HandOver& hand_over, std::chrono::milliseconds patience) {
  fs::path socket_path = folder / file_name(identifier, ".sock");
  SHELL_TRY_ASSIGN(sockaddr_un address, socket_address(socket_path));
  std::string payload = encode_hand_over(hand_over);
  // The length is in network order and does not count itself: a 5-byte payload goes out as 00 00
  // 00 05 and then the payload.
  std::uint32_t length_be = htonl(static_cast<std::uint32_t>(payload.size()));
  std::string message(reinterpret_cast<const char*>(&length_be), sizeof length_be);
  message += payload;

  // The deadline is checked after a failed attempt, so even zero patience tries once.
  auto deadline = std::chrono::steady_clock::now() + patience;
  Fd connection;
  for (;;) {
    // POSIX leaves a socket's state unspecified after a failed connect, so each attempt takes a
    // new one; the assignment closes the last.
    connection = Fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!connection)
      return make_error(fmt::format("Couldn't create a socket: {}", os_text(errno)));
    if (connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
      break;
    int error = errno;
    // No socket yet, or the stale one of an instance that died: the lock
    // holder is still starting.
    bool starting = error == ENOENT || error == ECONNREFUSED || error == EAGAIN;
    if (!starting || std::chrono::steady_clock::now() >= deadline)
      return make_error(fmt::format("Couldn't reach the running instance at {}: {}",
                                    socket_path.string(), os_text(error)));
    std::this_thread::sleep_for(k_connect_retry);
  }
  set_timeouts(connection.get(), k_answer_timeout);
  if (!write_all(connection.get(), message.data(), message.size()))
    return make_error(fmt::format("Couldn't hand over to the running instance at {}: {}",
                                  socket_path.string(), os_text(errno)));
  char answer = 0;
  // A timeout, an early close and a wrong byte end in the same error, since none shows that the
  // callback finished.
  if (!read_exact(connection.get(), &answer, 1) || answer != k_ack)
    return make_error(
        fmt::format("The running instance at {} did not take the hand-over", socket_path.string()));
  return {};
}

} // namespace shell::instance_guard
