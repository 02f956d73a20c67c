#pragma once

#include <shell/assets.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace shell {

struct ResolvedAsset {
  std::string key;
  // A page is where a content-security policy would be applied.
  bool is_page = false;
  std::string bytes;
  std::string content_type;
};

// Resolves the path of a request to the local origin (possibly followed by a
// query and a fragment) to an embedded file. Routes are served from their
// ".html" page and anything unknown from "/index.html"; nothing only when even
// that is absent or the matched file's stream is corrupt.
[[nodiscard]] std::optional<ResolvedAsset> resolve_asset(const AssetTable& table,
                                                         std::string_view path);

// A resolved file whose bytes are decoded as they are read: `head` holds the
// first of them, `rest` reads the others when there are more.
struct OpenedAsset {
  std::string key;
  bool is_page = false;
  std::string content_type;
  std::string head;
  std::optional<AssetReader> rest;
  // The whole file's size, when known before the rest is read.
  std::optional<std::size_t> size;
};

// What a served file has decoded before its response starts: its first
// bytes, or all of them when the stream left after those is short (decoding
// runs at some 50 MB of stream a second here, so at most about 1.5 ms).
inline constexpr std::size_t k_served_head = std::size_t{64} * 1024;
inline constexpr std::size_t k_decode_whole_below = std::size_t{64} * 1024;

// As resolve_asset, decoding only the first `head_size` bytes (more where
// the content type must be read from the whole file), or all of them when
// at most `whole_below` stored bytes are left after those.
[[nodiscard]] std::optional<OpenedAsset> open_asset(const AssetTable& table, std::string_view path,
                                                    std::size_t head_size,
                                                    std::size_t whole_below = 0);

// Percent-decodes `text`; byte sequences that are not UTF-8 become U+FFFD,
// one per maximal subpart. A "%" not followed by two hex digits stays as is.
[[nodiscard]] std::string percent_decode_lossy(std::string_view text);

// The content type of the file `key` holding `bytes`: by extension, else by
// the first bytes.
[[nodiscard]] std::string_view content_type_for(std::string_view key, std::string_view bytes);

// `policy` with the digests of the pages' own inline scripts (and styles)
// added to its script-src (style-src) directive, so those run and nothing
// injected does. A directive the policy lacks gets no hashes.
[[nodiscard]] std::string page_security_policy(std::string_view policy,
                                               std::span<const CspHash> hashes);

} // namespace shell
