/*
 * Tests the guard that lets one launch per folder and identifier become the running instance,
 * while the others hand it their working folder and arguments over a Unix socket. claim takes the
 * lock and, if it wins, gives a Primary that reports each hand-over from its own thread;
 * hand_over_to_primary is the sending side. Received collects the reports so that a test can wait
 * for them. Probe runs launches as separate processes, which a race or a kill needs, and raw
 * sockets play peers that break the protocol. Each test has its own TempFolder, declared before
 * the guards and probes in it so that it is removed after them.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "guard.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace shell::instance_guard;
using namespace std::chrono_literals;

// probe.cpp spells out the same identifier. The two must match, because the lock and socket files
// are named after it and some tests mix a Probe with calls made here.
constexpr const char* k_id = "com.tevarion.app";

// A fresh folder, removed with its contents at the end of the scope. It cannot be copied, since
// the first copy to go would remove the folder under the other.
class TempFolder {
public:
  TempFolder() {
    // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer, and the real name is in
    // pattern afterwards.
    std::string pattern = (fs::temp_directory_path() / "guard-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
      throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() { fs::remove_all(m_path); }
  [[nodiscard]] const fs::path& path() const { return m_path; }

private:
  fs::path m_path;
};

// Hand-overs as the running instance saw them, from its guard's thread.
class Received {
public:
  // The callback keeps a bare pointer to this object and runs on the guard's thread, so a Received
  // must be declared before the Primary that reports to it and outlive it.
  Primary::OnHandOver sink() {
    return [this](HandOver hand_over) {
      std::lock_guard lock(m_mutex);
      m_list.push_back(std::move(hand_over));
      m_changed.notify_all();
    };
  }
  // Returns once at least `count` hand-overs are there, including those that came before the call.
  // After the timeout it returns the shorter list, so the caller's comparison fails instead of the
  // test hanging.
  std::vector<HandOver> wait_for(std::size_t count, std::chrono::milliseconds timeout = 5s) {
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, timeout, [&] { return m_list.size() >= count; });
    return m_list;
  }
  // Does not wait; meant for checking that nothing has arrived.
  std::size_t count() {
    std::lock_guard lock(m_mutex);
    return m_list.size();
  }

private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<HandOver> m_list;
};

// A failed claim is recorded here and gives nullptr. A lock held by someone else also gives
// nullptr, but records nothing, so callers assert on the pointer.
std::unique_ptr<Primary> claim_primary(const fs::path& folder, Received& received) {
  auto claimed = claim(folder, k_id, received.sink());
  if (!claimed.ok()) {
    ADD_FAILURE() << claimed.error().message;
    return nullptr;
  }
  return std::move(claimed.value().primary);
}

// A probe process (see probe.cpp) with a pipe on its stdin and stdout.
class Probe {
public:
  Probe(const fs::path& folder, std::vector<std::string> arguments = {}) {
    // Both pipes are named from the probe's side: it reads in[0] and writes out[1], and this
    // process keeps the other two ends. O_CLOEXEC keeps these descriptors out of probes started
    // later; one that inherited in[1] would hold the input open after close_input. The copies made
    // by dup2 do not carry the flag, so the probe keeps its stdin and stdout.
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<std::string> all{TEVARION_GUARD_PROBE, folder.string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    // The pointers lead into the strings of `all`, which must not change until posix_spawn has
    // returned. The list has to end with a null pointer.
    std::vector<char*> argv;
    argv.reserve(all.size() + 1);
    for (auto& argument : all)
      argv.push_back(argument.data());
    argv.push_back(nullptr);
    int failed = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The probe's ends are closed here too; while this process held out[1], read_line could not
    // see the end of the output.
    close(in[0]);
    close(out[1]);
    m_input = in[1];
    m_output = out[0];
    // posix_spawn returns the error number itself, so the text comes from `failed` and not from
    // errno.
    if (failed != 0)
      throw std::runtime_error(std::string("posix_spawn failed: ") + std::strerror(failed));
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;
  // A probe that is still running is killed and reaped. wait and kill_hard set m_pid to -1, so a
  // process already reaped, whose number may be in use again, is not signalled.
  ~Probe() {
    if (m_pid > 0) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
    close_input();
    close(m_output);
  }

  // The next line of its output, without the newline; nullopt at the end
  // of its output or after `timeout`.
  std::optional<std::string> read_line(std::chrono::milliseconds timeout = 10s) {
    // One deadline covers the whole call, so output arriving in small parts does not restart the
    // timeout.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      // The buffer is searched before anything is read: one read may bring several lines, and the
      // later ones wait here for the next call.
      auto newline = m_buffer.find('\n');
      if (newline != std::string::npos) {
        std::string line = m_buffer.substr(0, newline);
        m_buffer.erase(0, newline + 1);
        return line;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd wait{m_output, POLLIN, 0};
      // poll gives 0 at the timeout and -1 on an error; both end the wait. Less than a millisecond
      // left is cut to 0 and counts as over.
      if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0)
        return std::nullopt;
      char chunk[256];
      ssize_t got = read(m_output, chunk, sizeof chunk);
      if (got <= 0)
        return std::nullopt;
      m_buffer.append(chunk, static_cast<std::size_t>(got));
    }
  }
  // The end of its input is what makes a primary probe finish. Setting m_input to -1 lets the
  // destructor call this again without closing a descriptor twice.
  void close_input() {
    if (m_input >= 0)
      close(m_input);
    m_input = -1;
  }
  // The exit status, or -1 when it did not exit normally.
  int wait() {
    // Blocks without a timeout, so call it only for a probe about to end: a secondary, or a
    // primary whose input was closed.
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // SIGKILL leaves the probe no chance to remove its socket file. Waiting for it ensures that the
  // process, and its hold on the lock, is gone before the test goes on.
  void kill_hard() {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }

private:
  pid_t m_pid = -1;
  int m_input = -1;
  int m_output = -1;
  std::string m_buffer;
};

// A message as it travels: four bytes of length in network byte order, then the payload. `length`
// replaces the true size for malformed cases, so framed("", 0x7fffffffU) is just the bytes 7f ff
// ff ff.
std::string framed(std::string_view payload, std::optional<std::uint32_t> length = {}) {
  std::uint32_t length_be = htonl(length.value_or(static_cast<std::uint32_t>(payload.size())));
  std::string message(reinterpret_cast<const char*>(&length_be), sizeof length_be);
  message += payload;
  return message;
}

// Sends `bytes` as a second launch would, then tells whether the running
// instance answered with its acknowledgement.
bool acknowledged(const fs::path& socket_path, const std::string& bytes) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copying at most one byte less than the array holds keeps the final NUL of the zeroed address.
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    ADD_FAILURE() << "connect: " << std::strerror(errno);
    return false;
  }
  (void)!send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  // Closes only the sending direction. The guard then sees the end of a message that is shorter
  // than its length, and the answer can still be read.
  shutdown(fd, SHUT_WR);
  pollfd wait{fd, POLLIN, 0};
  char answer = 0;
  // A guard that hangs up without answering makes recv return 0, which counts as not acknowledged,
  // as does silence for five seconds.
  bool got = poll(&wait, 1, 5000) == 1 && recv(fd, &answer, 1, 0) == 1 && answer == k_ack;
  close(fd);
  return got;
}

TEST(SingleInstanceGuard, OneHolderOfTheLockTheOtherHandsOverCwdAndArguments) {
  TempFolder folder;
  Received received;
  auto primary = claim_primary(folder.path(), received);
  ASSERT_TRUE(primary);
  EXPECT_EQ(primary->socket_path(), folder.path() / "com.tevarion.app.sock");
  EXPECT_EQ(fs::status(primary->socket_path()).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);

  // A second claim, even from the same process, finds the lock taken.
  Received unused;
  auto second = claim(folder.path(), k_id, unused.sink());
  ASSERT_TRUE(second.ok()) << second.error().message;
  // Success without a Primary is not an error; it is how a launch learns that it has to hand over.
  EXPECT_FALSE(second.value().primary);

  // One launch has no arguments at all, the other an empty one, one with a space and one beyond
  // ASCII. They must arrive unchanged and in the order sent.
  const std::vector<HandOver> launches = {
      {{}, "/"},
      {{"/usr/bin/tevarion", "--flag", "two words", "", "ünïcödé ✓"}, "/home/q a/dir"},
  };
  for (const auto& launch : launches) {
    auto handed = hand_over_to_primary(folder.path(), k_id, launch);
    EXPECT_TRUE(handed.ok()) << handed.error().message;
  }
  EXPECT_EQ(received.wait_for(launches.size()), launches);
}

TEST(SingleInstanceGuard, EndingThePrimaryRemovesItsSocketAndFreesTheLock) {
  TempFolder folder;
  Received received;
  auto primary = claim_primary(folder.path(), received);
  ASSERT_TRUE(primary);
  fs::path socket_path = primary->socket_path();
  primary.reset();
  EXPECT_FALSE(fs::exists(socket_path));

  // A short timeout, because no instance is going to appear and the call would otherwise keep
  // trying for its default time.
  auto handed = hand_over_to_primary(folder.path(), k_id, {{}, "/"}, 100ms);
  ASSERT_FALSE(handed.ok());
  EXPECT_EQ(handed.error().message, "Couldn't reach the running instance at " +
                                        socket_path.string() + ": No such file or directory");

  auto next = claim_primary(folder.path(), received);
  EXPECT_TRUE(next);
}

TEST(SingleInstanceGuard, SecondLaunchWaitsForALockHolderThatDoesNotListenYet) {
  TempFolder folder;
  // The lock is taken, but nothing listens: a primary still starting.
  int lock = open((folder.path() / "com.tevarion.app.lock").c_str(), O_RDWR | O_CREAT, 0600);
  // flock ties the lock to this open file, so the close below is enough to release it.
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  // Runs on a thread of its own because it has to wait for a listener. The pause of 300 ms lets it
  // meet the missing socket before a primary exists.
  auto handed = std::async(std::launch::async, [&] {
    return hand_over_to_primary(folder.path(), k_id, {{"x"}, "/"});
  });
  std::this_thread::sleep_for(300ms);
  // The lock must be free before claim_primary, which would otherwise find it taken and return
  // nullptr.
  close(lock);
  Received received;
  auto primary = claim_primary(folder.path(), received);
  ASSERT_TRUE(primary);
  auto result = handed.get();
  EXPECT_TRUE(result.ok()) << result.error().message;
  EXPECT_EQ(received.wait_for(1), (std::vector<HandOver>{{{"x"}, "/"}}));
}

TEST(SingleInstanceGuard, LaunchesRacingInProcessesOfTheirOwnGiveExactlyOnePrimary) {
  TempFolder folder;
  constexpr int k_launches = 8;
  std::vector<std::unique_ptr<Probe>> probes;
  probes.reserve(k_launches);
  // All eight are started before any is read from, so they compete for the lock. Each passes one
  // argument, which is the 1 at the end of the hand-over lines.
  for (int i = 0; i < k_launches; ++i)
    probes.push_back(std::make_unique<Probe>(folder.path(), std::vector<std::string>{"--n"}));

  Probe* primary = nullptr;
  int secondaries = 0;
  // The order of reading does not matter: each first line waits in its pipe until its turn comes.
  for (auto& probe : probes) {
    auto first = probe->read_line();
    ASSERT_TRUE(first) << "a launch said nothing";
    if (*first == "primary") {
      EXPECT_EQ(primary, nullptr) << "two primaries";
      primary = probe.get();
      continue;
    }
    EXPECT_EQ(*first, "secondary");
    // Exit status 0 means that this launch's hand-over was acknowledged, since the probe exits
    // with 1 otherwise.
    EXPECT_EQ(probe->wait(), 0);
    ++secondaries;
  }
  ASSERT_NE(primary, nullptr);
  EXPECT_EQ(secondaries, k_launches - 1);
  // The probes inherit this process's working folder, so it is the one they report.
  std::string cwd = fs::current_path().string();
  for (int i = 0; i < k_launches - 1; ++i)
    EXPECT_EQ(primary->read_line(), "hand-over " + cwd + " 1");
  primary->close_input();
  EXPECT_EQ(primary->wait(), 0);
}

TEST(SingleInstanceGuard, AKilledPrimaryLeavesAStaleSocketThatTheNextLaunchReplaces) {
  TempFolder folder;
  fs::path socket_path = folder.path() / "com.tevarion.app.sock";
  {
    Probe killed(folder.path());
    // Waiting for this line ensures that the socket exists before the probe is killed.
    ASSERT_EQ(killed.read_line(), "primary");
    killed.kill_hard();
  }
  ASSERT_TRUE(fs::is_socket(fs::symlink_status(socket_path)));
  // The file is there but nobody listens, so the system reports a refused connection, not the
  // missing file seen after an orderly end.
  auto refused = hand_over_to_primary(folder.path(), k_id, {{}, "/"}, 100ms);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "Couldn't reach the running instance at " +
                                         socket_path.string() + ": Connection refused");

  Probe next(folder.path());
  ASSERT_EQ(next.read_line(), "primary");
  Probe second(folder.path(), {"a", "b"});
  EXPECT_EQ(second.read_line(), "secondary");
  EXPECT_EQ(second.wait(), 0);
  // The count is 2 for the arguments a and b; the folder given to the probe is not counted.
  EXPECT_EQ(next.read_line(), "hand-over " + fs::current_path().string() + " 2");
}

TEST(SingleInstanceGuard, RefusesOversizeAndMalformedMessagesAndKeepsServing) {
  TempFolder folder;
  Received received;
  auto primary = claim_primary(folder.path(), received);
  ASSERT_TRUE(primary);
  // "/" NUL, then one argument filling the message up to `size` bytes.
  auto message_of_size = [](std::size_t size) {
    // The length is given because a string made from the literal alone would stop at the NUL.
    std::string payload("/\0", 2);
    // For a size of 10 this is 2 bytes for the folder, 7 letters and 1 closing NUL.
    payload += std::string(size - payload.size() - 1, 'a');
    payload.push_back('\0');
    return payload;
  };
  struct Case {
    const char* what;
    std::string bytes;
    bool accepted;
  };
  // The limit applies to the payload without its four length bytes. In the row "shorter than its
  // length" the view of the literal ends at its NUL, so a single byte follows a length of 100.
  const Case cases[] = {
      {"exactly the limit", framed(message_of_size(k_max_message_size)), true},
      {"one byte over the limit", framed(message_of_size(k_max_message_size + 1)), false},
      {"a length far over the limit, no body", framed("", 0x7fffffffU), false},
      {"an empty message", framed(""), false},
      {"no NUL after the last part", framed(std::string("/\0x", 3)), false},
      {"shorter than its length", framed("/\0", 100), false},
      {"no length at all", std::string("\0\0", 2), false},
  };
  std::size_t accepted = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(acknowledged(primary->socket_path(), c.bytes), c.accepted) << c.what;
    accepted += c.accepted ? 1 : 0;
  }
  // Just the first row is accepted, so one hand-over is expected; a refused message that was
  // delivered all the same would make the list longer.
  EXPECT_EQ(received.wait_for(accepted).size(), accepted);
  auto handed = hand_over_to_primary(folder.path(), k_id, {{"after"}, "/"});
  EXPECT_TRUE(handed.ok()) << handed.error().message;
  EXPECT_EQ(received.wait_for(accepted + 1).back(), (HandOver{{"after"}, "/"}));
}

TEST(SingleInstanceGuard, APeerThatSendsNothingDoesNotHoldUpTheNextLaunch) {
  TempFolder folder;
  Received received;
  auto primary = claim_primary(folder.path(), received);
  ASSERT_TRUE(primary);
  // This peer connects and sends nothing, and stays connected until the hand-over below has been
  // answered.
  int silent = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, primary->socket_path().c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(connect(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  auto handed = hand_over_to_primary(folder.path(), k_id, {{}, "/"});
  EXPECT_TRUE(handed.ok()) << handed.error().message;
  close(silent);
}

TEST(SingleInstanceGuard, ArgumentsPastTheLimitAreLeftOutSoTheHandOverStillHappens) {
  HandOver launch{{"/usr/bin/tevarion", "--small"}, "/work"};
  // These add 40 * 4096 = 163840 bytes, meant to be more than k_max_message_size. If the limit
  // were raised past that, the ASSERT_LT below would fail and show that nothing is cut any more.
  for (int i = 0; i < 40; ++i)
    launch.arguments.emplace_back(4096, 'x');
  std::string message = encode_hand_over(launch);
  EXPECT_LE(message.size(), k_max_message_size);
  auto decoded = decode_hand_over(message);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->cwd, "/work");
  ASSERT_LT(decoded->arguments.size(), launch.arguments.size());
  // What is kept is the beginning of the list, so arguments are dropped from the end and those
  // kept stay in order.
  EXPECT_TRUE(
      std::equal(decoded->arguments.begin(), decoded->arguments.end(), launch.arguments.begin()));

  TempFolder folder;
  Received received;
  auto primary = claim_primary(folder.path(), received);
  ASSERT_TRUE(primary);
  auto handed = hand_over_to_primary(folder.path(), k_id, launch);
  EXPECT_TRUE(handed.ok()) << handed.error().message;
  EXPECT_EQ(received.wait_for(1).front(), *decoded);
}

// Only root can become another user to try it.
TEST(SingleInstanceGuard, APeerOfAnotherUserIsRefusedSilently) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root to connect as another user";
  TempFolder folder;
  Received received;
  auto primary = claim_primary(folder.path(), received);
  ASSERT_TRUE(primary);
  // Open the way so the refusal can only come from the peer check.
  fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::others_exec);
  fs::permissions(primary->socket_path(), fs::perms::all);

  // Built before the fork, because allocating in the child could wait for ever on a lock that
  // another thread held at that moment.
  std::string message = framed(encode_hand_over({{"intruder"}, "/"}));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, primary->socket_path().c_str(), sizeof address.sun_path - 1);
  // The child makes only system calls: this process has threads.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group is changed first; after setuid the process would no longer have the right to do
    // it.
    if (setgid(65534) != 0 || setuid(65534) != 0)
      _exit(10);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      _exit(11);
    // The instance may already have hung up: no SIGPIPE.
    (void)!send(fd, message.data(), message.size(), MSG_NOSIGNAL);
    char answer = 0;
    // One byte read is an acknowledgement and is reported as 12; a closed connection or an error
    // gives 0. _exit skips the exit handlers and buffered output that the child copied from this
    // process.
    _exit(read(fd, &answer, 1) == 1 ? 12 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: setuid, 11: connect, 12: answered";
  EXPECT_EQ(received.count(), 0U);
}

// Covers which folder holds the lock: the runtime folder if its path is absolute, otherwise a
// private folder named after the identifier and the user id. The temporary root is passed in, so
// the system's own folder for temporary files is not involved.
TEST(SingleInstanceGuard, LockFolder) {
  TempFolder root;
  uid_t uid = geteuid();
  fs::path runtime = root.path() / "runtime";
  fs::create_directory(runtime);
  fs::path file = root.path() / "file";
  std::FILE* created = std::fopen(file.c_str(), "w");
  std::fclose(created);
  fs::path fallback = root.path() / ("com.tevarion.app-" + std::to_string(uid));
  auto prefix = [](const fs::path& folder) {
    return "Couldn't use the folder " + folder.string() + " for the single-instance lock: ";
  };

  struct Case {
    const char* what;
    std::optional<std::string> runtime_dir;
    // Runs just after the fallback folder was removed, to put an obstacle in its place.
    std::function<void()> prepare;
    std::string expected; // a path, or the failure text
    bool fails;
  };
  // An absolute runtime path that cannot be used is a failure and does not lead to the fallback. A
  // path that is unset, empty or relative does.
  const Case cases[] = {
      {"XDG_RUNTIME_DIR", runtime.string(), [] {}, runtime.string(), false},
      {"XDG_RUNTIME_DIR is a file", file.string(), [] {}, prefix(file) + "it is not a folder",
       true},
      {"XDG_RUNTIME_DIR is missing", (root.path() / "gone").string(), [] {},
       prefix(root.path() / "gone") + "No such file or directory", true},
      {"unset: a private folder is made", std::nullopt, [] {}, fallback.string(), false},
      {"empty", "", [] {}, fallback.string(), false},
      {"relative, so ignored", "run/user", [] {}, fallback.string(), false},
      {"the folder is open to others", std::nullopt,
       [&] {
         fs::create_directory(fallback);
         // Set explicitly because the mode of a new folder depends on the umask. All rights for
         // the owner and read plus execute for the others make 0755.
         fs::permissions(fallback, fs::perms::owner_all | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
       },
       prefix(fallback) + "its permissions are 0755, not 0700", true},
      {"a symbolic link in its place", std::nullopt,
       [&] { fs::create_directory_symlink(runtime, fallback); },
       prefix(fallback) + "it is not a folder", true},
  };
  for (const auto& c : cases) {
    // Each case starts without the fallback. For a symbolic link remove_all removes the link
    // alone, so the runtime folder it points to stays.
    fs::remove_all(fallback);
    c.prepare();
    auto folder =
        lock_folder(k_id, c.runtime_dir ? c.runtime_dir->c_str() : nullptr, root.path(), uid);
    if (c.fails) {
      ASSERT_FALSE(folder.ok()) << c.what;
      EXPECT_EQ(folder.error().message, c.expected) << c.what;
      continue;
    }
    ASSERT_TRUE(folder.ok()) << c.what << ": " << folder.error().message;
    EXPECT_EQ(folder.value(), c.expected) << c.what;
  }

  // The one it made is private to the user, and is used as it is next time.
  fs::remove_all(fallback);
  ASSERT_TRUE(lock_folder(k_id, nullptr, root.path(), uid).ok());
  EXPECT_EQ(fs::symlink_status(fallback).permissions(), fs::perms::owner_all);
  // The second call finds the folder already there with mode 0700 and accepts it.
  EXPECT_TRUE(lock_folder(k_id, nullptr, root.path(), uid).ok());

  // Giving a folder to another user takes root, so this part is left out for everyone else.
  if (uid == 0) {
    ASSERT_EQ(chown(fallback.c_str(), 65534, 65534), 0);
    auto foreign = lock_folder(k_id, nullptr, root.path(), uid);
    ASSERT_FALSE(foreign.ok());
    EXPECT_EQ(foreign.error().message, prefix(fallback) + "it belongs to another user");
  }
}

} // namespace
