#pragma once

#include <shell/assets.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace assetgen {

struct Failure {
  std::string text;
};

template <typename T> class [[nodiscard]] Result {
public:
  Result(T value) : m_value(std::move(value)) {}
  Result(Failure failure) : m_value(std::move(failure)) {}

  [[nodiscard]] bool ok() const noexcept { return m_value.index() == 0; }
  [[nodiscard]] T& value() { return std::get<0>(m_value); }
  [[nodiscard]] const T& value() const { return std::get<0>(m_value); }
  [[nodiscard]] const std::string& error() const { return std::get<1>(m_value).text; }

private:
  std::variant<T, Failure> m_value;
};

struct SourceFile {
  std::string key; // "/" + the path relative to the input folder
  std::string bytes;
};

// Every regular file under `root`, recursively, sorted by key.
Result<std::vector<SourceFile>> read_tree(const std::filesystem::path& root);

struct ChdLayout {
  std::uint64_t hash_key = 0;
  std::vector<shell::Displacement> displacements;
  std::vector<std::uint32_t> slots; // slots[i]: the entry that keys[i] occupies
};

// Places `keys` (distinct) on entries 0..n-1, one key per entry, with
// ceil(n / 5) displacement pairs. Deterministic: the same keys give the same
// layout.
Result<ChdLayout> build_chd(std::span<const std::string> keys);

// The text of every <script> element without a src attribute, in document
// order.
std::vector<std::string_view> inline_scripts(std::string_view html);

// "'sha256-<base64 of SHA-256 of text>'", a content-security-policy source.
std::string csp_sha256(std::string_view text);

// The digests of the inline scripts of every ".html" file, each once, in the
// order first seen.
std::vector<std::string> inline_script_digests(std::span<const SourceFile> files);

// One Brotli stream per file, compressed on all cores; out[i] belongs to
// files[i].
Result<std::vector<std::string>> compress_all(std::span<const SourceFile> files);

// A C++ qualified function name, "ns::fn" or deeper.
struct EmbedName {
  std::vector<std::string> namespaces;
  std::string function;

  // "tevarion/embedded_assets" for "tevarion::embedded_assets".
  [[nodiscard]] std::string file_stem() const;
};

Result<EmbedName> parse_embed_name(std::string_view text);

struct EmbeddedTable {
  EmbedName name;
  std::span<const SourceFile> files;
  std::span<const std::string> compressed;
  const ChdLayout* layout = nullptr;
  std::span<const std::string> digests;
};

std::string render_header(const EmbedName& name);
std::string render_source(const EmbeddedTable& table);

struct Options {
  std::filesystem::path input;
  std::filesystem::path output;
  std::string name = "tevarion::embedded_assets";
};

struct Summary {
  std::size_t files = 0;
  std::size_t stored_bytes = 0;
  std::size_t raw_bytes = 0;
  std::uint64_t hash_key = 0;
  std::filesystem::path header;
  std::filesystem::path source;
};

// Reads `input` and writes <output>/<stem>.h and <output>/<stem>.cpp.
Result<Summary> generate(const Options& options);

std::string summary_line(const Summary& summary);

} // namespace assetgen
