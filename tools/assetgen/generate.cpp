/*
 * Turns a folder of files into a generated C++ header and source. generate() checks the requested
 * name, loads the folder through read_tree(), then derives the key layout, the compressed bodies
 * and the script digests from that one list. Output is written only after these steps succeed, so
 * a failure in reading, layout or compression leaves the output folder untouched. Errors travel up
 * as Failure values carrying a finished message.
 */
#include "assetgen.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace assetgen {
namespace {

namespace fs = std::filesystem;

Result<std::string> read_file(const fs::path& path) {
  // Binary mode keeps line endings as they are on disk. The script digests are computed from these
  // bytes, so a translated newline would change them.
  std::ifstream in{path, std::ios::binary};
  if (!in)
    return Failure{fmt::format("Couldn't read file {}: {}", path.string(), std::strerror(errno))};
  std::string bytes{std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{}};
  if (in.bad())
    return Failure{fmt::format("Couldn't read file {}: {}", path.string(), std::strerror(errno))};
  return bytes;
}

// Written under a temporary name and renamed, so an interrupted build never
// leaves half a source behind.
std::optional<Failure> write_file(const fs::path& path, std::string_view bytes) {
  std::error_code error;
  // An existing folder is no error here: the call then returns false with a clear error code,
  // which is why the code is tested and not the result.
  fs::create_directories(path.parent_path(), error);
  if (error)
    return Failure{
        fmt::format("Couldn't create folder {}: {}", path.parent_path().string(), error.message())};
  fs::path temporary = path;
  // The suffix is appended to the full name, so "out/a.cpp" becomes "out/a.cpp.tmp". Staying in
  // the same folder keeps the rename within one file system.
  temporary += ".tmp";
  {
    std::ofstream out{temporary, std::ios::binary | std::ios::trunc};
    if (!out)
      return Failure{
          fmt::format("Couldn't write file {}: {}", temporary.string(), std::strerror(errno))};
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a full disk shows up in the check below. Left to the
    // destructor, that error would be lost.
    out.close();
    if (!out)
      return Failure{
          fmt::format("Couldn't write file {}: {}", temporary.string(), std::strerror(errno))};
  }
  fs::rename(temporary, path, error);
  if (error)
    return Failure{fmt::format("Couldn't write file {}: {}", path.string(), error.message())};
  return std::nullopt;
}

} // namespace

Result<std::vector<SourceFile>> read_tree(const fs::path& root) {
  std::error_code error;
  // The error code is empty when the path exists but is something other than a folder, hence the
  // fixed text as a fallback.
  if (!fs::is_directory(root, error))
    return Failure{fmt::format("Couldn't read folder {}: {}", root.string(),
                               error ? error.message() : "Not a directory")};

  std::vector<SourceFile> files;
  fs::recursive_directory_iterator it{root, error};
  for (; !error && it != fs::recursive_directory_iterator{}; it.increment(error)) {
    if (!it->is_regular_file(error) || error)
      continue;
    SourceFile file;
    // Appended rather than "/" + string: GCC 12 warns of an overlapping copy in that operator+.
    file.key = "/";
    // With root "assets", the file "assets/css/a.css" gets the key "/css/a.css". generic_string()
    // gives forward slashes on every platform.
    file.key += it->path().lexically_relative(root).generic_string();
    Result<std::string> bytes = read_file(it->path());
    if (!bytes.ok())
      return Failure{bytes.error()};
    file.bytes = std::move(bytes.value());
    files.push_back(std::move(file));
  }
  if (error)
    return Failure{fmt::format("Couldn't read folder {}: {}", root.string(), error.message())};

  // Directory iteration order is unspecified. Sorting by key makes the order of the list, and what
  // is built from it, independent of the file system.
  std::sort(files.begin(), files.end(),
            [](const SourceFile& a, const SourceFile& b) { return a.key < b.key; });
  return files;
}

Result<Summary> generate(const Options& options) {
  Result<EmbedName> name = parse_embed_name(options.name);
  if (!name.ok())
    return Failure{name.error()};
  Result<std::vector<SourceFile>> files = read_tree(options.input);
  if (!files.ok())
    return Failure{files.error()};

  // Keys are copied in file order, so position i in keys and in files means the same file.
  std::vector<std::string> keys;
  keys.reserve(files.value().size());
  for (const SourceFile& file : files.value())
    keys.push_back(file.key);
  Result<ChdLayout> layout = build_chd(keys);
  if (!layout.ok())
    return Failure{fmt::format("{} (from {})", layout.error(), options.input.string())};

  Result<std::vector<std::string>> compressed = compress_all(files.value());
  if (!compressed.ok())
    return Failure{compressed.error()};
  const std::vector<std::string> digests = inline_script_digests(files.value());

  Summary summary;
  summary.files = files.value().size();
  summary.hash_key = layout.value().hash_key;
  // Relies on compress_all() returning one entry per file, in the same order.
  for (std::size_t i = 0; i < summary.files; ++i) {
    summary.raw_bytes += files.value()[i].bytes.size();
    summary.stored_bytes += compressed.value()[i].size();
  }
  const std::string stem = name.value().file_stem();
  summary.header = options.output / (stem + ".h");
  summary.source = options.output / (stem + ".cpp");

  // The table is built from locals of this function, which all stay alive until render_source()
  // has returned.
  const EmbeddedTable table{name.value(), files.value(), compressed.value(), &layout.value(),
                            digests};
  if (std::optional<Failure> failure = write_file(summary.header, render_header(name.value())))
    return std::move(*failure);
  if (std::optional<Failure> failure = write_file(summary.source, render_source(table)))
    return std::move(*failure);
  return summary;
}

// The key is zero-padded to 16 hex digits, so 255 prints as 0x00000000000000ff.
std::string summary_line(const Summary& summary) {
  return fmt::format("assetgen: {} files, {} bytes stored, {} bytes raw, hash key 0x{:016x}",
                     summary.files, summary.stored_bytes, summary.raw_bytes, summary.hash_key);
}

} // namespace assetgen
