/*
 * Keeps the user's picked paths in a JSON store and answers whether a path falls under one of
 * them. record() resolves the picks, rewrites the store and raises a process-wide generation;
 * admits() compares that number with the one its lists were read at and reloads when they differ.
 * g_store_mutex guards the file, m_mutex one instance's lists.
 */
#include "shell_fs/picked_paths.h"

#include <algorithm>
#include <atomic>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "shell_fs/paths.h"

namespace shell::fs {

namespace {

namespace stdfs = std::filesystem;

// Bumped by every record in this process, so other instances re-read the
// store; between processes the store is read once at first use.
std::atomic<std::uint64_t> g_generation{1};
// Record is read-modify-write of one file: one at a time in the process.
std::mutex g_store_mutex;

// Both lists run from oldest to newest, the order add_newest() relies on when it drops entries.
struct Lists {
  std::vector<stdfs::path> files;
  std::vector<stdfs::path> folders;
};

std::vector<stdfs::path> paths_of(const nlohmann::json& document, const char* key) {
  std::vector<stdfs::path> paths;
  auto it = document.find(key);
  if (it == document.end() || !it->is_array())
    return paths;
  for (const auto& entry : *it) {
    // Entries that are not strings or not absolute are skipped; the rest of the list still counts.
    if (entry.is_string() && stdfs::path(entry.get<std::string>()).is_absolute())
      paths.emplace_back(entry.get<std::string>());
  }
  return paths;
}

// A missing or unreadable store holds no picks.
Lists read_store(const stdfs::path& file) {
  std::string text;
  if (read_whole_file(file, text))
    return {};
  auto document = nlohmann::json::parse(text, nullptr, false);
  if (!document.is_object())
    return {};
  return {paths_of(document, "files"), paths_of(document, "folders")};
}

nlohmann::json to_json(const std::vector<stdfs::path>& paths) {
  // Made an array explicitly, so an empty list is stored as [] and not null.
  auto list = nlohmann::json::array();
  for (const auto& path : paths)
    list.push_back(path.string());
  return list;
}

// Moves `path` to the newest end and drops the oldest beyond `limit`.
void add_newest(std::vector<stdfs::path>& paths, const stdfs::path& path, std::size_t limit) {
  // Removing it first keeps a repeated pick from taking two places. With a limit of 3, adding b to
  // a, b, c gives a, c, b; adding d then drops a.
  std::erase(paths, path);
  paths.push_back(path);
  if (paths.size() > limit)
    paths.erase(paths.begin(), paths.begin() + static_cast<std::ptrdiff_t>(paths.size() - limit));
}

} // namespace

PickedPaths::PickedPaths(stdfs::path store_file) : m_store_file(std::move(store_file)) {}

Result<void> PickedPaths::record(const std::vector<stdfs::path>& picks, PickKind kind) {
  // The picks are resolved before the store is touched, so one bad path means none of them is
  // recorded.
  std::vector<stdfs::path> resolved;
  for (const auto& pick : picks) {
    stdfs::path normal = pick.lexically_normal();
    if (!normal.is_absolute())
      return make_error(
          fmt::format("Couldn't remember the chosen path {}: it is not absolute", pick.string()));
    if (!normal.has_filename() && normal != normal.root_path())
      normal = normal.parent_path();
    std::error_code error;
    stdfs::path real = resolve_links(normal, error);
    if (error)
      return make_error(
          fmt::format("Couldn't remember the chosen path {}: {}", pick.string(), os_text(error)));
    resolved.push_back(std::move(real));
  }

  Lists lists;
  std::uint64_t generation = 0;
  {
    std::lock_guard store_lock(g_store_mutex);
    // Read again from the file, not taken from m_files: another instance may have recorded picks
    // this one has not loaded.
    lists = read_store(m_store_file);
    for (const auto& path : resolved) {
      if (kind == PickKind::File)
        add_newest(lists.files, path, k_max_files);
      else
        add_newest(lists.folders, path, k_max_folders);
    }
    nlohmann::json document = {
        {"version", 1}, {"files", to_json(lists.files)}, {"folders", to_json(lists.folders)}};
    std::error_code error;
    stdfs::create_directories(m_store_file.parent_path(), error);
    if (!error)
      error = replace_file(m_store_file, document.dump(2) + "\n");
    if (error)
      return make_error(fmt::format("Couldn't remember the chosen path in {}: {}",
                                    m_store_file.string(), os_text(error)));
    // Raised under the store lock and after the write succeeded, so a new number means new
    // content. fetch_add returns the old value: from 1, this record gets 2.
    generation = g_generation.fetch_add(1) + 1;
  }
  // Taken only after the store lock is released: admits() takes them the other
  // way round.
  std::lock_guard lock(m_mutex);
  m_files = std::move(lists.files);
  m_folders = std::move(lists.folders);
  // If another record slipped in since the store lock was released, this number is behind
  // g_generation and the next admits() reloads.
  m_generation = generation;
  m_loaded = true;
  return {};
}

// A picked file must match exactly; a picked folder admits itself and what lies below it.
bool PickedPaths::admits(const stdfs::path& real_path) {
  std::lock_guard lock(m_mutex);
  refresh_locked();
  if (std::find(m_files.begin(), m_files.end(), real_path) != m_files.end())
    return true;
  return std::any_of(m_folders.begin(), m_folders.end(),
                     [&](const stdfs::path& folder) { return is_within(real_path, folder); });
}

void PickedPaths::refresh_locked() {
  // Loaded before the store is read. A record finishing in between leaves an older number beside
  // newer lists, which costs one extra reload; the other order could miss that record.
  std::uint64_t generation = g_generation.load();
  if (m_loaded && generation == m_generation)
    return;
  std::lock_guard store_lock(g_store_mutex);
  Lists lists = read_store(m_store_file);
  m_files = std::move(lists.files);
  m_folders = std::move(lists.folders);
  m_generation = generation;
  m_loaded = true;
}

} // namespace shell::fs
