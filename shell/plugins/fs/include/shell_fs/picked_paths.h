#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <vector>

#include "shell/result.h"

namespace shell::fs {

enum class PickKind : std::uint8_t { File, Folder };

// The paths the user chose in a save or open dialog, kept in a file of the
// host's own in the config folder so a chosen backup folder outlives a
// restart. A picked file admits itself, a picked folder everything below it.
// Every instance on the same file sees what any of them recorded.
class PickedPaths {
public:
  static constexpr std::string_view k_file_name = "picked-paths.json";
  // Older picks give way to newer ones beyond these counts.
  static constexpr std::size_t k_max_files = 256;
  static constexpr std::size_t k_max_folders = 64;

  explicit PickedPaths(std::filesystem::path store_file);

  // Remembers the picks (links in them followed) and writes the store before
  // returning.
  Result<void> record(const std::vector<std::filesystem::path>& picks, PickKind kind);

  // `real_path` has its links followed already.
  [[nodiscard]] bool admits(const std::filesystem::path& real_path);

  [[nodiscard]] const std::filesystem::path& store_file() const { return m_store_file; }

private:
  void refresh_locked();

  std::filesystem::path m_store_file;
  std::mutex m_mutex;
  std::uint64_t m_generation = 0;
  bool m_loaded = false;
  std::vector<std::filesystem::path> m_files;
  std::vector<std::filesystem::path> m_folders;
};

} // namespace shell::fs
