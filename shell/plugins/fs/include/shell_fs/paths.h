#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace shell::fs {

// The absolute path with the symbolic links of its existing part followed
// (at most 40 of them); what lies below the first missing component is kept as
// written. `path` must be absolute and lexically normal.
std::filesystem::path resolve_links(const std::filesystem::path& path, std::error_code& error);

// Like resolve_links, but the last component stays as it is when it is a link
// itself: what an operation on the link (not its target) acts on.
std::filesystem::path resolve_parent_links(const std::filesystem::path& path,
                                           std::error_code& error);

// Whether `path` is `root` or lies below it, component by component.
bool is_within(const std::filesystem::path& path, const std::filesystem::path& root);

// Replaces the file with `bytes` through a temporary file in the same folder
// renamed over it, so a reader never sees half a file. An existing file keeps
// its permission bits.
std::error_code replace_file(const std::filesystem::path& target, std::string_view bytes);

enum class Create : std::uint8_t { IfMissing, Never };
std::error_code append_file(const std::filesystem::path& target, std::string_view bytes,
                            Create create);

// A file written in several calls goes to a staging file beside the target,
// named after it, and is renamed over the target when complete; so the
// target is never half written and a failed write leaves the old file.
enum class Stage : std::uint8_t { Start, Append, Commit, Discard };
std::filesystem::path staging_path(const std::filesystem::path& target);
std::error_code write_staged(const std::filesystem::path& target, std::string_view bytes,
                             Stage stage);

std::error_code read_whole_file(const std::filesystem::path& path, std::string& bytes);

// "Couldn't read file /x: No such file or directory" and its kin.
std::string os_text(const std::error_code& error);

} // namespace shell::fs
