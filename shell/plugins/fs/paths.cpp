/*
 * Follows symbolic links component by component and reads and writes files with POSIX calls.
 * Whole-file writes go to a temporary or staging file in the target's folder, which is synced,
 * renamed over the target and followed by a sync of the folder; appends go straight to the file.
 * Staged writes keep no state in memory: the staging file's name is computed from the target, so
 * separate calls find the same file. Errors come back as error codes.
 */
#include "shell_fs/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <deque>
#include <fmt/format.h>
#include <random>

namespace shell::fs {

namespace {

namespace stdfs = std::filesystem;

// Ends a cycle such as a -> b, b -> a: the 41st link followed fails instead of looping.
constexpr int k_max_links = 40;

std::error_code last_error() {
  return {errno, std::generic_category()};
}

// A file descriptor closed when it goes out of scope.
class Descriptor {
public:
  // Takes ownership of `fd`. A negative one, from a failed open, is held but not closed, so
  // callers check get() first.
  explicit Descriptor(int fd) : m_fd(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (m_fd >= 0)
      ::close(m_fd);
  }
  [[nodiscard]] int get() const { return m_fd; }
  // Closes now, reporting what close says (a late write error shows here).
  std::error_code close() {
    int fd = m_fd;
    // Cleared before closing, so the destructor cannot close the number a second time, when
    // another thread may already have been given it. For the same reason close is not retried, and
    // EINTR counts as closed.
    m_fd = -1;
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR)
      return last_error();
    return {};
  }

private:
  int m_fd;
};

// write may take fewer bytes than offered: if 4 of 10 go out, the loop offers the other 6. After
// an error, what was written so far stays in the file.
std::error_code write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return last_error();
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

std::error_code sync_descriptor(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR)
      return last_error();
  }
  return {};
}

// After a rename, so the new name itself survives a power loss.
std::error_code sync_folder(const stdfs::path& folder) {
  // The parent of a bare file name is the empty path, which means the current folder.
  Descriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0)
    return last_error();
  if (auto error = sync_descriptor(dir.get()))
    return error;
  return dir.close();
}

// One generator per thread, so workers need no lock. A repeated name is not ruled out here; O_EXCL
// in replace_file() makes it an error.
std::string random_suffix() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  return fmt::format("{:016x}", generator());
}

// `result` is the part already resolved, `pending` what is still to walk. For /a/l/x with l ->
// b/c, result is /a when l is read; b and c go in front of x, and the walk ends at /a/b/c/x.
std::filesystem::path resolve(const stdfs::path& path, bool keep_last, std::error_code& error) {
  error.clear();
  const stdfs::path relative = path.relative_path();
  std::deque<stdfs::path> pending(relative.begin(), relative.end());
  stdfs::path result = path.root_path();
  bool missing = false;
  int links = 0;
  while (!pending.empty()) {
    stdfs::path part = std::move(pending.front());
    pending.pop_front();
    if (part.empty() || part == ".")
      continue;
    // Goes up from the resolved folder, not from the link's: with l -> /b/c, a later link target
    // of ../x seen inside l leads to /b/x. At the root it stays at the root.
    if (part == "..") {
      result = result.parent_path();
      continue;
    }
    stdfs::path candidate = result / part;
    if (missing || (keep_last && pending.empty())) {
      result = std::move(candidate);
      continue;
    }
    struct stat info {};
    if (::lstat(candidate.c_str(), &info) != 0) {
      // Below a missing component nothing exists; keep the rest as written.
      missing = true;
      result = std::move(candidate);
      continue;
    }
    if (!S_ISLNK(info.st_mode)) {
      result = std::move(candidate);
      continue;
    }
    if (++links > k_max_links) {
      error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
      return {};
    }
    std::error_code read_error;
    stdfs::path target = stdfs::read_symlink(candidate, read_error);
    if (read_error) {
      error = read_error;
      return {};
    }
    // A relative target continues from the link's own folder, which `result` still is, as the link
    // was not added to it.
    if (target.is_absolute())
      result = target.root_path();
    const stdfs::path target_parts = target.relative_path();
    pending.insert(pending.begin(), target_parts.begin(), target_parts.end());
  }
  return result;
}

} // namespace

stdfs::path resolve_links(const stdfs::path& path, std::error_code& error) {
  return resolve(path, false, error);
}

stdfs::path resolve_parent_links(const stdfs::path& path, std::error_code& error) {
  return resolve(path, true, error);
}

// Whole components are compared, so /a/bc is not within /a/b although the text begins the same.
bool is_within(const stdfs::path& path, const stdfs::path& root) {
  auto [root_end, path_at] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  if (root_end == root.end())
    return true;
  // "/a/b/" names the folder "/a/b": its trailing empty component matches.
  return std::next(root_end) == root.end() && root_end->empty() && path_at == path.end();
}

// The rename replaces whatever has the target's name. If that is a link, the link itself is
// replaced, so pass a path whose links are followed.
std::error_code replace_file(const stdfs::path& target, std::string_view bytes) {
  struct stat existing {};
  bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode))
    return std::make_error_code(std::errc::is_a_directory);
  // Short and hidden, so a long file name cannot make it too long.
  stdfs::path temporary = target.parent_path() / fmt::format(".tev-{}.tmp", random_suffix());
  Descriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (file.get() < 0)
    return last_error();
  // The caller's last_error() is evaluated before this runs, so the unlink cannot overwrite the
  // errno being reported.
  auto discard = [&](std::error_code error) {
    ::unlink(temporary.c_str());
    return error;
  };
  // The mask drops the file type: 0100644 becomes 0644. fchmod ignores the umask, which the mode
  // given to open does not.
  if (exists && ::fchmod(file.get(), existing.st_mode & 07777) != 0)
    return discard(last_error());
  if (auto error = write_all(file.get(), bytes))
    return discard(error);
  // The bytes reach the disk before the name does: else a power loss can
  // leave the target empty or torn.
  if (auto error = sync_descriptor(file.get()))
    return discard(error);
  if (auto error = file.close())
    return discard(error);
  if (::rename(temporary.c_str(), target.c_str()) != 0)
    return discard(last_error());
  // The new content is already in place here; an error now says that the rename may not survive a
  // power loss.
  return sync_folder(target.parent_path());
}

// Writes in place, so a failure midway leaves the bytes appended so far. With Create::Never a
// missing file is an error.
std::error_code append_file(const stdfs::path& target, std::string_view bytes, Create create) {
  int flags = O_WRONLY | O_APPEND | O_CLOEXEC | (create == Create::IfMissing ? O_CREAT : 0);
  Descriptor file(::open(target.c_str(), flags, 0666));
  if (file.get() < 0)
    return last_error();
  if (auto error = write_all(file.get(), bytes))
    return error;
  return file.close();
}

stdfs::path staging_path(const stdfs::path& target) {
  // FNV-1a of the whole path: the same name at every call and every run, and
  // short whatever the target's name is.
  std::uint64_t hash = 14695981039346656037ULL;
  for (unsigned char byte : target.native()) {
    hash ^= byte;
    hash *= 1099511628211ULL;
  }
  // The name is 26 characters long: 5, then 16 hex digits, then 5. It lies in the target's folder,
  // so the rename stays on one file system.
  return target.parent_path() / fmt::format(".tev-{:016x}.part", hash);
}

namespace {

// The staging file brings its own permission bits through the rename, hence the chmod first. An
// error before the rename leaves it in place, so the commit can be repeated or discarded.
std::error_code commit_staged(const stdfs::path& target, const stdfs::path& staged) {
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode))
      return std::make_error_code(std::errc::is_a_directory);
    if (::chmod(staged.c_str(), existing.st_mode & 07777) != 0)
      return last_error();
  }
  // Written by several appends: synced once here, before it takes the name.
  Descriptor file(::open(staged.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (file.get() < 0)
    return last_error();
  if (auto error = sync_descriptor(file.get()))
    return error;
  if (auto error = file.close())
    return error;
  if (::rename(staged.c_str(), target.c_str()) != 0)
    return last_error();
  return sync_folder(target.parent_path());
}

} // namespace

// Start, any number of Appends, then Commit or Discard: "ab" followed by "cd" commits as "abcd".
// Start drops what an earlier write left behind; Discard succeeds even when there is nothing to
// drop.
std::error_code write_staged(const stdfs::path& target, std::string_view bytes, Stage stage) {
  const stdfs::path staged = staging_path(target);
  switch (stage) {
  case Stage::Start:
  case Stage::Discard:
    // A leftover of a write cut short is dropped; never followed if a link.
    if (::unlink(staged.c_str()) != 0 && errno != ENOENT)
      return last_error();
    if (stage == Stage::Discard)
      return {};
    break;
  case Stage::Append:
    break;
  case Stage::Commit:
    return commit_staged(target, staged);
  }
  // Append has no O_CREAT, so without a Start it fails rather than beginning a file in the middle.
  int flags =
      O_WRONLY | O_CLOEXEC | O_NOFOLLOW | (stage == Stage::Start ? O_CREAT | O_EXCL : O_APPEND);
  Descriptor file(::open(staged.c_str(), flags, 0666));
  if (file.get() < 0)
    return last_error();
  if (auto error = write_all(file.get(), bytes))
    return error;
  return file.close();
}

std::error_code read_whole_file(const stdfs::path& path, std::string& bytes) {
  // Non-blocking, so a named pipe cannot hold a worker forever.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0)
    return last_error();
  struct stat info {};
  // Asks the open descriptor, not the path, so the answer is about the very file being read.
  if (::fstat(file.get(), &info) != 0)
    return last_error();
  if (S_ISDIR(info.st_mode))
    return std::make_error_code(std::errc::is_a_directory);
  bytes.clear();
  // The size is just a hint for the allocation; the loop reads until end of file, however much the
  // file has grown or shrunk.
  if (S_ISREG(info.st_mode))
    bytes.reserve(static_cast<std::size_t>(info.st_size));
  std::array<char, 65536> chunk{};
  for (;;) {
    ssize_t got = ::read(file.get(), chunk.data(), chunk.size());
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return last_error();
    }
    if (got == 0)
      return {};
    bytes.append(chunk.data(), static_cast<std::size_t>(got));
  }
}

std::string os_text(const std::error_code& error) {
  return error.message();
}

} // namespace shell::fs
