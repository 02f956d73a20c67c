#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "shell/result.h"

namespace shell::instance_guard {

// What a second launch hands to the running instance.
struct HandOver {
  std::vector<std::string> arguments;
  std::string cwd;

  friend bool operator==(const HandOver&, const HandOver&) = default;
};

// The largest message the running instance reads; a bigger one is refused.
inline constexpr std::size_t k_max_message_size = std::size_t{64} * 1024;
// The running instance's answer once it has taken a hand-over.
inline constexpr char k_ack = '\x06';

// The folder that holds the lock and the socket: `runtime_dir` (the value of
// XDG_RUNTIME_DIR) when it is an absolute path, else "<identifier>-<uid>"
// under `temp_root`, created private to `uid` when missing.
Result<std::filesystem::path> lock_folder(std::string_view identifier, const char* runtime_dir,
                                          const std::filesystem::path& temp_root, uid_t uid);

// The message of a hand-over: cwd and each argument, each ending in NUL.
// Arguments that would take it past `k_max_message_size` are left out: the
// running instance never looks at them, but it must still be told.
std::string encode_hand_over(const HandOver& hand_over);
std::optional<HandOver> decode_hand_over(std::string_view payload);

// A file descriptor with one owner.
class Fd {
public:
  Fd() = default;
  explicit Fd(int fd) noexcept : m_fd(fd) {}
  Fd(Fd&& other) noexcept;
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd();

  [[nodiscard]] int get() const noexcept { return m_fd; }
  explicit operator bool() const noexcept { return m_fd >= 0; }

private:
  int m_fd = -1;
};

// The running instance: holds the lock for its lifetime and answers second
// launches on a thread of its own.
class Primary {
public:
  using OnHandOver = std::function<void(HandOver)>;

  // Starts answering on `listener`; `stop` is an eventfd that ends the thread.
  Primary(Fd lock, Fd listener, Fd stop, std::filesystem::path socket_path,
          OnHandOver on_hand_over);
  Primary(const Primary&) = delete;
  Primary& operator=(const Primary&) = delete;
  // Stops answering and removes the socket while the lock is still ours.
  ~Primary();

  [[nodiscard]] const std::filesystem::path& socket_path() const { return m_socket_path; }

private:
  void serve();
  void answer(int connection);

  Fd m_lock;
  Fd m_listener;
  Fd m_stop;
  std::filesystem::path m_socket_path;
  OnHandOver m_on_hand_over;
  uid_t m_uid;
  std::thread m_thread;
};

// The outcome of a launch: `primary` is set when this process holds the lock,
// empty when another instance runs.
struct Claim {
  std::unique_ptr<Primary> primary;
};

// Takes the lock "<identifier>.lock" in `folder` and, if it is ours, listens
// on "<identifier>.sock" beside it, calling `on_hand_over` on the guard's own
// thread for each second launch of the same user.
Result<Claim> claim(const std::filesystem::path& folder, std::string_view identifier,
                    Primary::OnHandOver on_hand_over);

// Hands `hand_over` to the instance that holds the lock and waits for its
// answer. The lock holder may not listen yet, so connecting is retried for up
// to `patience`.
Result<void> hand_over_to_primary(const std::filesystem::path& folder, std::string_view identifier,
                                  const HandOver& hand_over,
                                  std::chrono::milliseconds patience = std::chrono::seconds(2));

} // namespace shell::instance_guard
