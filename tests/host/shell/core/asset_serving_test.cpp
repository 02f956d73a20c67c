/*
 * Checks how a request path becomes a served file: the path is decoded and mapped to a key in an
 * asset table, the stored bytes are decompressed, and a content type is chosen from the key or the
 * bytes. Some tests use the fixture site built into a table and compare with its files on disk;
 * others build small tables of their own to reach a missing index, a corrupt stream or a large
 * file. The remaining tests cover the helpers for decoding, content types and the page's security
 * policy without a table.
 */
#include "asset_serving.h"
#include "test_table.h"

#include <fixture/assets.h>

#include <gtest/gtest.h>

#include <array>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace shell {
namespace {

// Reads the file on disk that a key stands for. The key must begin with "/", which is cut off
// because joining an absolute path would replace the site folder instead of extending it. Binary
// mode keeps line ends as stored, and a file that cannot be opened is reported as a failure and
// read as empty.
std::string read_fixture(std::string_view key) {
  std::ifstream in{std::filesystem::path{TEVARION_FIXTURE_SITE} / key.substr(1), std::ios::binary};
  EXPECT_TRUE(in) << key;
  return {std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{}};
}

TEST(ResolveAsset, MapsRequestPathsToKeys) {
  struct Case {
    std::string_view path;
    std::string_view key;
  };
  // Each row gives a request path and the key it must end at. An unknown path ends at the index
  // page, so a wrong lookup shows up as "/index.html" and not as an empty result.
  const auto cases = std::to_array<Case>({
      {"/index.html", "/index.html"},
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/kanban", "/kanban.html"},
      {"/kanban/", "/kanban.html"},
      {"/kanban.html", "/kanban.html"},
      {"/kanban.txt", "/kanban.txt"},
      {"/LICENSE", "/LICENSE"},
      // Nothing by that name and no such route: the index page, not a 404.
      {"/no/such/route", "/index.html"},
      {"/kanbn", "/index.html"},
      // Keys are case-sensitive; the index comes from the last fallback.
      {"/Index.html", "/index.html"},
      {"/Kanban", "/index.html"},
      // Query and fragment never take part.
      {"/kanban.txt?_rsc=abc", "/kanban.txt"},
      {"/kanban?id=1#top", "/kanban.html"},
      {"/kanban#part?x=1", "/kanban.html"},
      {"/?a=/kanban", "/index.html"},
      // Folders are served from their index page.
      {"/guide", "/guide/index.html"},
      {"/guide/", "/guide/index.html"},
      {"/guide/index", "/guide/index.html"},
      // Only one trailing "/" is dropped, so "kanban/" + ".html" is no page;
      // inner empty components vanish.
      {"/kanban//", "/index.html"},
      {"//kanban", "/kanban.html"},
      {"//", "/index.html"},
      {"/guide//index.html", "/guide/index.html"},
      {"/./kanban", "/kanban.html"},
      {"/guide/./", "/guide/index.html"},
      // ".." is a name like any other; it never steps out of a folder.
      {"/guide/../kanban", "/index.html"},
      {"/..", "/index.html"},
      {"/%2E%2E/kanban.txt", "/index.html"},
      // Decoding comes before lookup.
      {"/tevarion%2Dlogo.png", "/tevarion-logo.png"},
      {"/tevarion%2dlogo.png", "/tevarion-logo.png"},
      {"/kanban%2Ehtml", "/kanban.html"},
      {"/guide%2Findex.html", "/guide/index.html"},
      {"/%6B%61%6E%62%61%6E", "/kanban.html"},
      // Escapes that decode to nothing valid stay literal or become U+FFFD.
      {"/kanban%", "/index.html"},
      {"/kanban%2", "/index.html"},
      {"/kanban%zz", "/index.html"},
      {"/kanban%FF", "/index.html"},
      {"/kanban\xFF", "/index.html"},
  });
  const AssetTable table = fixture::assets();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::optional<ResolvedAsset> asset = resolve_asset(table, c.path);
    // Must stop here on failure, since the next lines read through the optional.
    ASSERT_TRUE(asset.has_value());
    EXPECT_EQ(asset->key, c.key);
    // Comparing with the file on disk shows that the bytes came out decompressed and belong to the
    // key reported.
    EXPECT_EQ(asset->bytes, read_fixture(c.key));
  }
}

TEST(ResolveAsset, ReportsPagesAndTheirContentTypes) {
  struct Case {
    std::string_view path;
    bool is_page;
    std::string_view content_type;
  };
  // A page is recognised by the file found, not by the path asked for: "/kanban" names no .html
  // file but resolves to one. LICENSE has no extension, so its type comes from its content.
  const auto cases = std::to_array<Case>({
      {"/", true, "text/html; charset=utf-8"},
      {"/kanban", true, "text/html; charset=utf-8"},
      {"/guide", true, "text/html; charset=utf-8"},
      {"/kanban.txt?_rsc=1", false, "text/plain; charset=utf-8"},
      {"/_next/static/chunks/app.js", false, "text/javascript; charset=utf-8"},
      {"/tevarion-logo.png", false, "image/png"},
      {"/LICENSE", false, "text/plain; charset=utf-8"},
  });
  const AssetTable table = fixture::assets();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::optional<ResolvedAsset> asset = resolve_asset(table, c.path);
    ASSERT_TRUE(asset.has_value());
    EXPECT_EQ(asset->is_page, c.is_page);
    EXPECT_EQ(asset->content_type, c.content_type);
  }
}

TEST(ResolveAsset, FailsOnlyWithoutAnIndexPageOrOnACorruptStream) {
  // This table holds one page and no index. A direct hit still works, while "/" and "/settings",
  // which could end only at the index, give nothing.
  const testing::TestTable no_index{testing::TestTable::compressed({{"/kanban.html", "k"}})};
  EXPECT_TRUE(resolve_asset(no_index.table(), "/kanban").has_value());
  EXPECT_FALSE(resolve_asset(no_index.table(), "/").has_value());
  EXPECT_FALSE(resolve_asset(no_index.table(), "/settings").has_value());

  // A corrupt page fails its own request instead of falling back to the index.
  std::vector<testing::TestTable::File> files =
      testing::TestTable::compressed({{"/index.html", "index"}});
  // Added after compressed() has run, so these bytes enter the table as they are and fail to
  // decode when the page is asked for.
  files.push_back({"/kanban.html", "\x0bnot brotli"});
  const testing::TestTable corrupt{std::move(files)};
  EXPECT_FALSE(resolve_asset(corrupt.table(), "/kanban").has_value());
  // The same table still serves its index for an unknown path, so the corrupt entry affects its
  // own key alone.
  EXPECT_EQ(resolve_asset(corrupt.table(), "/settings")->bytes, "index");
}

// Makes repeatable text that compresses poorly, so that a large file stays large in the table. The
// product wraps at 32 bits: the text starts "0", "2654435761", "1013904226". It stops after the
// number that reaches the size and may run a few characters over, so callers use the length of the
// result.
std::string numbers(std::size_t size) {
  std::string text;
  for (std::uint32_t i = 0; text.size() < size; ++i)
    text += std::to_string(i * 2654435761u) + (i % 7 == 0 ? "\n" : ",");
  return text;
}

// Only the head is decoded up front, unless the rest is cheap or the type
// must be read from the whole file.
TEST(OpenAsset, DecodesTheHeadAndLeavesALargeRestToTheReader) {
  const std::string large = numbers(300'000);
  const testing::TestTable files{testing::TestTable::compressed(
      {{"/index.html", "index"}, {"/large.js", large}, {"/LICENSE", large}})};
  const AssetTable table = files.table();
  // The compressed size, which is what open_asset weighs against whole_below.
  const std::size_t stored = table.assets.find("/large.js")->data.size();
  struct Case {
    std::string_view path;
    std::size_t whole_below;
    std::size_t head;
    bool rest;
    std::string_view content_type;
  };
  // With a limit of 0 the large script gives a 1000-byte head and leaves a rest. With the limit
  // equal to its stored size it is decoded whole, so the bound is inclusive. LICENSE is decoded
  // whole even at 0, as its type is read from its content, and the index is shorter than the head.
  const auto cases = std::to_array<Case>({
      {"/large.js", 0, 1000, true, "text/javascript; charset=utf-8"},
      {"/large.js", stored, large.size(), false, "text/javascript; charset=utf-8"},
      {"/LICENSE", 0, large.size(), false, "text/plain; charset=utf-8"},
      {"/", 0, 5, false, "text/html; charset=utf-8"},
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string{c.path} + " " + std::to_string(c.whole_below));
    std::optional<OpenedAsset> asset = open_asset(table, c.path, 1000, c.whole_below);
    ASSERT_TRUE(asset.has_value());
    EXPECT_EQ(asset->head.size(), c.head);
    EXPECT_EQ(asset->rest.has_value(), c.rest);
    EXPECT_EQ(asset->content_type, c.content_type);
    // The full decoded size is known even when just the head has been decoded.
    EXPECT_EQ(asset->size, c.path == "/" ? 5 : large.size());
    // Head and rest must join without a gap or an overlap, so the reader has to go on exactly
    // where the head stopped.
    std::string whole = asset->head;
    if (asset->rest)
      ASSERT_TRUE(asset->rest->append_rest(whole));
    EXPECT_EQ(whole, c.path == "/" ? "index" : large);
  }
}

TEST(PercentDecodeLossy, DecodesEscapesAndReplacesInvalidUtf8) {
  struct Case {
    std::string_view input;
    std::string_view decoded;
  };
  // In "%%41" the first sign has no two hex digits after it and stays, then "%41" gives "A".
  // "%E2%82" is a good start cut short and becomes one U+FFFD, but in "%ED%A0%80" the second byte
  // may not follow the first, so each of the three bytes is replaced. The literal with "b" is
  // split because a hex escape would take the letter as another digit, and the NUL row gives its
  // length because a plain literal would read as empty.
  const auto cases = std::to_array<Case>({
      {"plain/path.js", "plain/path.js"},
      {"%41%62%2d", "Ab-"},
      {"%", "%"},
      {"%4", "%4"},
      {"%zz%4g", "%zz%4g"},
      {"%%41", "%A"},
      {"%C3%A9t%C3%A9", "\xC3\xA9t\xC3\xA9"},
      {"\xC3\xA9", "\xC3\xA9"},
      {"%F0%9F%98%80", "\xF0\x9F\x98\x80"},
      {"%FF", "\uFFFD"},
      {"a\xFF"
       "b",
       "a\uFFFD"
       "b"},
      // One replacement per maximal subpart of an ill-formed sequence.
      {"%C3", "\uFFFD"},
      {"%C3A", "\uFFFDA"},
      {"%E2%82", "\uFFFD"},
      {"%E2%82A", "\uFFFDA"},
      {"%F0%9F%98", "\uFFFD"},
      {"%80%80", "\uFFFD\uFFFD"},
      {"%C0%AF", "\uFFFD\uFFFD"},
      {"%E0%80%AF", "\uFFFD\uFFFD\uFFFD"},
      {"%ED%A0%80", "\uFFFD\uFFFD\uFFFD"},
      {"%F4%90%80%80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"%F5", "\uFFFD"},
      {"%00", std::string_view{"\0", 1}},
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(percent_decode_lossy(c.input), c.decoded);
  }
}

TEST(ContentTypeFor, UsesTheExtensionThenTheFirstBytes) {
  struct Case {
    std::string_view key;
    std::string_view bytes;
    std::string_view type;
  };
  // A known extension wins over the bytes, as the .txt row with a PNG signature shows, and letter
  // case does not matter. The last extension counts, so "a.js.map" is JSON. A leading dot or a dot
  // in a folder name is no extension, which leaves ".hidden" and "folder.d/README" to their bytes.
  // The wasm row needs an explicit length, because its first byte is NUL.
  const auto cases = std::to_array<Case>({
      {"/index.html", "", "text/html; charset=utf-8"},
      {"/UPPER.HTML", "", "text/html; charset=utf-8"},
      {"/_next/static/chunks/a.js", "", "text/javascript; charset=utf-8"},
      {"/worker.mjs", "", "text/javascript; charset=utf-8"},
      {"/_next/static/css/a.css", "", "text/css; charset=utf-8"},
      {"/data.json", "", "application/json"},
      {"/a.js.map", "", "application/json"},
      {"/kanban.txt", "\x89PNG\r\n\x1A\n", "text/plain; charset=utf-8"},
      {"/media/geist.woff2", "", "font/woff2"},
      {"/icon.svg", "", "image/svg+xml"},
      {"/tevarion-logo.png", "", "image/png"},
      {"/photo.jpeg", "", "image/jpeg"},
      {"/favicon.ico", "", "image/x-icon"},
      {"/engine.wasm", "", "application/wasm"},
      {"/clip.webm", "", "video/webm"},
      {"/site.webmanifest", "", "application/manifest+json"},
      // Nothing to tell from the name: the first bytes decide.
      {"/blob", "\x89PNG\r\n\x1A\n\0\0", "image/png"},
      {"/blob", "\xFF\xD8\xFF\xE0", "image/jpeg"},
      {"/blob", "GIF89a", "image/gif"},
      {"/blob", "%PDF-1.7", "application/pdf"},
      {"/blob", std::string_view{"\0asm\x01\0\0\0", 8}, "application/wasm"},
      {"/blob", " \n\t<!DOCTYPE html>", "text/html; charset=utf-8"},
      {"/blob", "plain \xC3\xA9 text", "text/plain; charset=utf-8"},
      {"/blob", "", "text/plain; charset=utf-8"},
      {"/blob", "\xFF\xFE\x00", "application/octet-stream"},
      {"/archive.unknown", "\x01\x02\xFF", "application/octet-stream"},
      {"/.hidden", "<svg/>", "text/html; charset=utf-8"},
      {"/folder.d/README", "readme", "text/plain; charset=utf-8"},
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(content_type_for(c.key, c.bytes), c.type);
  }
}

} // namespace
} // namespace shell

TEST(PageSecurityPolicy, AddsThePagesOwnHashesToTheirDirectives) {
  using Kind = shell::CspHash::Kind;
  // The style hash sits between the two script hashes to show that hashes are sorted by kind and
  // keep their order within it.
  const std::array<shell::CspHash, 3> hashes{{
      {Kind::Script, "'sha256-a'"},
      {Kind::Style, "'sha256-s'"},
      {Kind::Script, "'sha256-b'"},
  }};
  // The policy is also tidied: directives are trimmed and joined with "; ", and the last semicolon
  // goes. object-src takes no hashes and comes through unchanged.
  EXPECT_EQ(shell::page_security_policy(
                "default-src 'self';script-src 'self' 'wasm-unsafe-eval' ; style-src 'self'; "
                "object-src 'none';",
                hashes),
            "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' 'sha256-a' 'sha256-b'; "
            "style-src 'self' 'sha256-s'; object-src 'none'");
  // A directive that merely starts with the name is another directive.
  EXPECT_EQ(shell::page_security_policy("script-src-attr 'none'; img-src data:", hashes),
            "script-src-attr 'none'; img-src data:");
  // Without hashes the directive stays as it was, with no trailing space.
  EXPECT_EQ(shell::page_security_policy("script-src 'self'", {}), "script-src 'self'");
}
