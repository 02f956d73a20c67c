/*
 * Finds the inline scripts in HTML files and hashes them into source expressions for a
 * Content-Security-Policy. inline_scripts() makes one forward pass over the markup, using
 * read_start_tag() to get past attributes and find_end_tag() to get past raw text, so that
 * script-like text in comments, quoted values or other raw text elements is not collected.
 * inline_script_digests() runs this over the ".html" files and keeps each digest once. Scripts are
 * views into the file's bytes, which must outlive them.
 */
#include "assetgen.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <unordered_set>

namespace assetgen {
namespace {

// The whitespace set of HTML. Unlike std::isspace, it excludes the vertical tab and ignores the
// locale.
bool is_space(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool is_alpha(char c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char to_lower(char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only text is folded, so lower must already be lowercase. The size check comes first because
// std::equal takes its length from text alone.
bool equals_lower(std::string_view text, std::string_view lower) noexcept {
  return text.size() == lower.size() && std::equal(text.begin(), text.end(), lower.begin(),
                                                   [](char a, char b) { return to_lower(a) == b; });
}

// Elements whose content is text up to their own end tag, so a "<script"
// inside them is no element.
constexpr std::array<std::string_view, 9> k_raw_text{
    "script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "plaintext"};

// The position of the end tag "</name" closing raw text that starts at `from`,
// or the end of the document.
std::size_t find_end_tag(std::string_view html, std::size_t from, std::string_view name) {
  for (std::size_t at = html.find("</", from); at != std::string_view::npos;
       at = html.find("</", at + 2)) {
    const std::size_t after = at + 2 + name.size();
    if (after > html.size() || !equals_lower(html.substr(at + 2, name.size()), name))
      continue;
    // The name must end here: "</script>" and "</script " close a script, while "</scripts>" does
    // not and the search goes on.
    if (after == html.size() || is_space(html[after]) || html[after] == '/' || html[after] == '>')
      return at;
  }
  return html.size();
}

struct StartTag {
  std::string_view name;
  bool has_src = false;
  std::size_t end = 0; // just past the closing ">"
};

// Reads the start tag at `at` (just past "<") the way the HTML tokenizer
// does, so a ">" inside a quoted value does not end it.
StartTag read_start_tag(std::string_view html, std::size_t at) {
  StartTag tag;
  std::size_t i = at;
  while (i < html.size() && !is_space(html[i]) && html[i] != '/' && html[i] != '>')
    ++i;
  tag.name = html.substr(at, i - at);
  // Each round consumes a separator or one attribute. For ' src="a>b">' it skips the space, reads
  // the name "src", then jumps past the second quote, so the tag ends at the last ">".
  while (i < html.size() && html[i] != '>') {
    if (is_space(html[i]) || html[i] == '/') {
      ++i;
      continue;
    }
    const std::size_t name_start = i;
    ++i; // a leading "=" belongs to the name
    while (i < html.size() && !is_space(html[i]) && html[i] != '/' && html[i] != '>' &&
           html[i] != '=')
      ++i;
    // The whole name must match, so "data-src" does not count. A bare "src" without a value does.
    if (equals_lower(html.substr(name_start, i - name_start), "src"))
      tag.has_src = true;
    while (i < html.size() && is_space(html[i]))
      ++i;
    // No value follows. The character at i starts the next attribute or ends the tag, so it is
    // left for the outer loop.
    if (i >= html.size() || html[i] != '=')
      continue;
    ++i;
    while (i < html.size() && is_space(html[i]))
      ++i;
    if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
      const std::size_t close = html.find(html[i], i + 1);
      // An unclosed quote swallows the rest of the document.
      i = close == std::string_view::npos ? html.size() : close + 1;
      continue;
    }
    // A "/" does not end an unquoted value, so src=/app.js is read as one value.
    while (i < html.size() && !is_space(html[i]) && html[i] != '>')
      ++i;
  }
  // The cap covers a tag cut off by the end of the document, where i already equals the size.
  tag.end = std::min(i + 1, html.size());
  return tag;
}

// Without a marker the result is the end of the document, which also ends the caller's scan.
std::size_t skip_past(std::string_view html, std::size_t from, std::string_view marker) {
  const std::size_t at = html.find(marker, from);
  return at == std::string_view::npos ? html.size() : at + marker.size();
}

} // namespace

std::vector<std::string_view> inline_scripts(std::string_view html) {
  std::vector<std::string_view> scripts;
  std::size_t i = 0;
  while ((i = html.find('<', i)) != std::string_view::npos) {
    const std::string_view rest = html.substr(i);
    if (rest.starts_with("<!--")) {
      // Searching from i + 2 lets the opening dashes serve as the closing ones, so "<!-->" is a
      // complete comment.
      i = skip_past(html, i + 2, "-->");
      continue;
    }
    if (rest.starts_with("</") || rest.starts_with("<!") || rest.starts_with("<?")) {
      i = skip_past(html, i + 1, ">");
      continue;
    }
    // A "<" not followed by a letter is plain text, as in "a < b".
    if (rest.size() < 2 || !is_alpha(rest[1])) {
      ++i;
      continue;
    }
    const StartTag tag = read_start_tag(html, i + 1);
    i = tag.end;
    const auto raw =
        std::find_if(k_raw_text.begin(), k_raw_text.end(),
                     [&tag](std::string_view name) { return equals_lower(tag.name, name); });
    if (raw == k_raw_text.end())
      continue;
    // Nothing closes plaintext, so it runs to the end of the document.
    const std::size_t content_end = *raw == "plaintext" ? html.size() : find_end_tag(html, i, *raw);
    // The view covers exactly the bytes between the tags, whitespace included, because a browser
    // hashes the same text.
    if (*raw == "script" && !tag.has_src)
      scripts.push_back(html.substr(i, content_end - i));
    i = content_end;
  }
  return scripts;
}

std::string csp_sha256(std::string_view text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int digest_size = 0;
  EVP_Digest(text.data(), text.size(), digest.data(), &digest_size, EVP_sha256(), nullptr);
  // EVP_EncodeBlock writes 4 characters per 3 bytes and a terminating NUL.
  std::array<unsigned char, 4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1> base64{};
  // The length leaves out the NUL. A SHA-256 digest has 32 bytes, giving 4 * ((32 + 2) / 3) = 44
  // characters.
  const int length = EVP_EncodeBlock(base64.data(), digest.data(), static_cast<int>(digest_size));
  return "'sha256-" + std::string(reinterpret_cast<const char*>(base64.data()), length) + "'";
}

std::vector<std::string> inline_script_digests(std::span<const SourceFile> files) {
  std::vector<std::string> digests;
  std::unordered_set<std::string> seen;
  for (const SourceFile& file : files) {
    if (!file.key.ends_with(".html"))
      continue;
    for (const std::string_view script : inline_scripts(file.bytes)) {
      std::string digest = csp_sha256(script);
      // insert() gets a copy, so digest can still be moved into the list. The set filters repeats
      // while the vector keeps first-seen order.
      if (seen.insert(digest).second)
        digests.push_back(std::move(digest));
    }
  }
  return digests;
}

} // namespace assetgen
