/*
 * Maps the path of a request to an embedded file and prepares its bytes and content type for a
 * response. open_asset cleans and decodes the path, tries up to four keys in the table, and reads
 * the start of the first file found; resolve_asset builds on it and reads the remainder as well.
 * The type comes from the extension, or from the content when the extension is unknown, which is
 * why such files are read whole. page_security_policy stands apart and only edits policy text.
 */
#include "asset_serving.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "shell_support/text.h"

namespace shell {
namespace {

// No leading slash, since to_key puts one in front of every component.
constexpr std::string_view k_index = "index.html";
constexpr std::string_view k_replacement = "\xEF\xBF\xBD";

// The WHATWG UTF-8 decoder's error handling: an ill-formed sequence is
// replaced up to the byte that breaks it, and that byte is looked at again.
std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  // A first guess only: a lone invalid byte grows to the three bytes of the replacement, so the
  // string may still reallocate.
  out.reserve(bytes.size());
  std::size_t start = 0;
  int needed = 0;
  int seen = 0;
  // The range allowed for the next continuation byte. Some lead bytes narrow it, and only for the
  // byte right after them.
  unsigned lower = 0x80;
  unsigned upper = 0xBF;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (needed == 0) {
      start = i;
      ++i;
      if (byte <= 0x7F) {
        out.push_back(static_cast<char>(byte));
      } else if (byte >= 0xC2 && byte <= 0xDF) {
        needed = 1;
      } else if (byte >= 0xE0 && byte <= 0xEF) {
        // After E0 a byte below A0 would be an overlong form, and after ED one above 9F would
        // encode a surrogate.
        lower = byte == 0xE0 ? 0xA0 : 0x80;
        upper = byte == 0xED ? 0x9F : 0xBF;
        needed = 2;
      } else if (byte >= 0xF0 && byte <= 0xF4) {
        // After F0 a byte below 90 would be overlong, and after F4 one above 8F would pass
        // U+10FFFF.
        lower = byte == 0xF0 ? 0x90 : 0x80;
        upper = byte == 0xF4 ? 0x8F : 0xBF;
        needed = 3;
      } else {
        // A stray continuation byte, C0, C1 or anything above F4 cannot start a sequence, so each
        // gets its own replacement.
        out.append(k_replacement);
      }
      continue;
    }
    // The index stays put, so the offending byte is read again as a possible start. For E2 82 41,
    // the first two bytes become one U+FFFD and 41 then comes out as "A".
    if (byte < lower || byte > upper) {
      needed = 0;
      seen = 0;
      lower = 0x80;
      upper = 0xBF;
      out.append(k_replacement);
      continue;
    }
    lower = 0x80;
    upper = 0xBF;
    ++i;
    if (++seen == needed) {
      out.append(bytes.substr(start, i - start));
      needed = 0;
      seen = 0;
    }
  }
  // Input that ends inside a sequence gives one replacement, however many of its bytes were
  // present.
  if (needed != 0)
    out.append(k_replacement);
  return out;
}

// Components joined behind one "/"; empty and "." components vanish. ".."
// stays a literal name, which no key holds.
std::string to_key(std::string_view candidate) {
  std::string key;
  std::size_t position = 0;
  // The bound includes the end so that an empty candidate takes one turn; position then lies past
  // the size and the loop stops. "a//./b.html" becomes "/a/b.html".
  while (position <= candidate.size()) {
    const std::size_t end = std::min(candidate.find('/', position), candidate.size());
    const std::string_view component = candidate.substr(position, end - position);
    position = end + 1;
    if (component.empty() || component == ".")
      continue;
    key.push_back('/');
    key.append(component);
  }
  return key.empty() ? std::string{"/"} : key;
}

std::string lower_extension(std::string_view key) {
  const std::string_view name = key.substr(key.rfind('/') + 1);
  const std::size_t dot = name.rfind('.');
  // A name that merely starts with its dot, such as ".html", has no extension, while "x.tar.GZ"
  // gives "gz".
  if (dot == std::string_view::npos || dot == 0)
    return {};
  std::string extension{name.substr(dot + 1)};
  // Only ASCII letters are lowered, independent of the locale.
  std::transform(extension.begin(), extension.end(), extension.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return extension;
}

constexpr auto k_types = std::to_array<std::pair<std::string_view, std::string_view>>({
    {"html", "text/html; charset=utf-8"},
    {"htm", "text/html; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"},
    {"mjs", "text/javascript; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"json", "application/json"},
    {"map", "application/json"},
    // The export's route payloads; its client accepts text/plain for them.
    {"txt", "text/plain; charset=utf-8"},
    {"woff2", "font/woff2"},
    {"woff", "font/woff"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"avif", "image/avif"},
    {"ico", "image/x-icon"},
    {"wasm", "application/wasm"},
    {"pdf", "application/pdf"},
    {"webm", "video/webm"},
    {"mp4", "video/mp4"},
    {"mp3", "audio/mpeg"},
    {"wav", "audio/wav"},
    {"ogg", "audio/ogg"},
    {"xml", "application/xml"},
    {"webmanifest", "application/manifest+json"},
});

std::string_view sniff(std::string_view bytes) {
  // The wasm signature needs its explicit length, because a view made from the bare literal would
  // end at the leading NUL.
  constexpr auto signatures = std::to_array<std::pair<std::string_view, std::string_view>>({
      {"\x89PNG\r\n\x1A\n", "image/png"},
      {"\xFF\xD8\xFF", "image/jpeg"},
      {"GIF87a", "image/gif"},
      {"GIF89a", "image/gif"},
      {"%PDF-", "application/pdf"},
      {std::string_view{"\0asm", 4}, "application/wasm"},
  });
  for (const auto& [signature, type] : signatures) {
    if (bytes.starts_with(signature))
      return type;
  }
  // Any text whose first visible character is "<" counts as HTML, so the check has to come before
  // the one for plain text.
  const std::size_t first = bytes.find_first_not_of(" \t\n\r\f");
  if (first != std::string_view::npos && bytes[first] == '<')
    return "text/html; charset=utf-8";
  if (support::is_utf8(bytes))
    return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

std::optional<std::string_view> type_by_name(std::string_view key) {
  const std::string extension = lower_extension(key);
  for (const auto& [known, type] : k_types) {
    if (extension == known)
      return type;
  }
  return std::nullopt;
}

} // namespace

std::string percent_decode_lossy(std::string_view text) {
  // Escapes are undone before the UTF-8 check, since one character may span several: "%E2%82%AC"
  // is valid only once all three bytes are together.
  return utf8_lossy(support::percent_decode(text));
}

std::string_view content_type_for(std::string_view key, std::string_view bytes) {
  // The result points at a literal, so it outlives both arguments.
  return type_by_name(key).value_or(sniff(bytes));
}

std::optional<OpenedAsset> open_asset(const AssetTable& table, std::string_view path,
                                      std::size_t head_size, std::size_t whole_below) {
  // Cut before decoding, so an escaped "%3F" stays part of the file name.
  path = path.substr(0, path.find_first_of("?#"));
  if (path.ends_with('/'))
    path.remove_suffix(1);
  std::string decoded = percent_decode_lossy(path);
  if (decoded.starts_with('/'))
    decoded.erase(0, 1);
  if (decoded.empty())
    decoded = k_index;

  // An exact file wins over a page. "/settings?tab=1" tries "/settings", "/settings.html",
  // "/settings/index.html" and finally "/index.html".
  const std::array<std::string, 4> candidates{decoded, decoded + ".html", decoded + "/index.html",
                                              std::string{k_index}};
  for (const std::string& candidate : candidates) {
    std::string key = to_key(candidate);
    std::optional<AssetReader> reader = table.open(key);
    if (!reader)
      continue;
    OpenedAsset asset;
    // At least one byte, as the loop below would otherwise never read.
    asset.head.resize(std::max<std::size_t>(head_size, 1));
    std::size_t filled = 0;
    while (filled < asset.head.size()) {
      const std::optional<std::size_t> count =
          reader->read({asset.head.data() + filled, asset.head.size() - filled});
      // A corrupt file ends the search; later candidates are not tried in its place.
      if (!count)
        return std::nullopt;
      if (*count == 0)
        break;
      filled += *count;
    }
    asset.head.resize(filled);
    // A type read from the bytes needs all of them.
    if (!reader->at_end() && (reader->stored_left() <= whole_below || !type_by_name(key))) {
      if (!reader->append_rest(asset.head))
        return std::nullopt;
    }
    if (reader->at_end()) {
      asset.size = asset.head.size();
    } else {
      // The size the stream declares, which may be absent; after a full read the counted size is
      // used instead.
      asset.size = reader->size();
      asset.rest = std::move(reader);
    }
    asset.is_page = key.ends_with(".html");
    // Must come before the key is moved away on the next step.
    asset.content_type = content_type_for(key, asset.head);
    asset.key = std::move(key);
    return asset;
  }
  return std::nullopt;
}

std::optional<ResolvedAsset> resolve_asset(const AssetTable& table, std::string_view path) {
  std::optional<OpenedAsset> opened = open_asset(table, path, k_served_head);
  // `rest` is empty when the head already holds the whole file.
  if (!opened || (opened->rest && !opened->rest->append_rest(opened->head)))
    return std::nullopt;
  ResolvedAsset asset;
  asset.key = std::move(opened->key);
  asset.is_page = opened->is_page;
  asset.bytes = std::move(opened->head);
  asset.content_type = std::move(opened->content_type);
  return asset;
}

std::string page_security_policy(std::string_view policy, std::span<const CspHash> hashes) {
  std::string out;
  std::size_t position = 0;
  while (position <= policy.size()) {
    const std::size_t end = std::min(policy.find(';', position), policy.size());
    std::string_view directive = policy.substr(position, end - position);
    position = end + 1;
    while (!directive.empty() && directive.front() == ' ')
      directive.remove_prefix(1);
    while (!directive.empty() && directive.back() == ' ')
      directive.remove_suffix(1);
    if (directive.empty())
      continue;
    if (!out.empty())
      out.append("; ");
    out.append(directive);
    // The name must match exactly, so "script-src-elem" gets no hashes. With one script hash H,
    // "script-src 'self'" becomes "script-src 'self' H".
    const std::string_view name = directive.substr(0, directive.find(' '));
    const auto kind = name == "script-src"  ? std::optional{CspHash::Kind::Script}
                      : name == "style-src" ? std::optional{CspHash::Kind::Style}
                                            : std::nullopt;
    if (!kind)
      continue;
    for (const CspHash& hash : hashes) {
      if (hash.kind != *kind)
        continue;
      out.push_back(' ');
      out.append(hash.text);
    }
  }
  return out;
}

} // namespace shell
