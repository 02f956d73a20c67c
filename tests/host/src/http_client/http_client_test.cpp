/*
 * Checks the HTTP client's text handling and its limit on response bodies. The pure functions,
 * which decode bodies, redact URLs, quote JSON, compare origins and upper-case text, run through
 * lists of inputs without a network, and a failed check in a table of cases prints the case it
 * came from. The decoder has a second form that takes over the caller's buffer, and the tests hold
 * both forms to the same result. The exchange test alone uses a loopback server: the outcome
 * arrives in a callback, which fills a promise that the test waits on.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

#include "loopback_server.h"
#include "tevarion/http_client.h"

namespace {

using namespace std::chrono_literals;
using test_support::LoopbackServer;
using test_support::ReceivedRequest;
using test_support::ScriptedReply;
using tevarion::http::decode_body;
using tevarion::http::decode_with;
using tevarion::http::encoding_for_label;
using tevarion::http::redact_url;
using tevarion::http::same_origin;
using tevarion::http::to_upper;
using tevarion::http::wrap_json_string;

// U+FFFD, the replacement character, as its three UTF-8 bytes.
const std::string k_fffd = "\xEF\xBF\xBD";

// A byte-order mark comes first, then the charset label, then UTF-8 when the label is absent or
// unknown. Labels follow the web's table, where latin1 means windows-1252 and gb2312 means GBK.
TEST(DecodeBody, FollowsTheCharsetOfTheContentType) {
  struct Case {
    const char* what;
    const char* content_type;
    std::string bytes;
    std::string expected;
  };
  // Literals such as "a\xFF" "b" are split because a hex escape swallows each hex digit after it.
  // Bytes with a NUL inside need the explicit length, or the string would end at the first NUL.
  const Case cases[] = {
      {"ISO-8859-1 é", "text/plain; charset=ISO-8859-1", "\xE9", "é"},
      {"latin1 is windows-1252, so 0x80 is the euro sign", "text/html; charset=latin1", "\x80",
       "€"},
      {"no charset means UTF-8", "application/json", "{\"a\":\"\xC3\xA9\"}", "{\"a\":\"é\"}"},
      {"no Content-Type at all", "", "ok", "ok"},
      {"invalid UTF-8 becomes U+FFFD", "text/plain",
       "a\xFF"
       "b",
       "a" + k_fffd + "b"},
      {"an unknown label falls back to UTF-8", "text/plain; charset=no-such", "\xC3\xA9", "é"},
      {"a quoted label, any case, blanks around", "text/plain; format=x; CharSet= \"UTF-16LE\"",
       std::string("h\0i\0", 4), "hi"},
      {"a UTF-8 byte-order mark is dropped", "text/plain", "\xEF\xBB\xBFhi", "hi"},
      {"a byte-order mark overrides the label", "text/plain; charset=windows-1252",
       std::string("\xFE\xFF\0h\0i", 6), "hi"},
      {"windows-1251", "text/plain; charset=windows-1251", "\xCF\xF0\xE8", "При"},
      {"koi8-r", "text/plain; charset=koi8-r", "\xF0\xD2\xC9", "При"},
      {"iso-8859-16", "text/plain; charset=iso-8859-16", "\xA1", "Ą"},
      {"shift_jis", "text/plain; charset=shift_jis", "\x82\xA0", "あ"},
      {"gb2312 decodes as GBK", "text/plain; charset=gb2312", "\xC4\xE3\xBA\xC3", "你好"},
      {"euc-kr", "text/plain; charset=euc-kr", "\xC7\xD1", "한"},
      {"a byte Shift_JIS lacks is U+FFFD, not U+001A", "text/plain; charset=shift_jis", "a\xA0",
       "a" + k_fffd},
      {"x-user-defined", "text/plain; charset=x-user-defined", "a\x80", "a\xEF\x9E\x80"},
      {"the replacement encoding", "text/plain; charset=iso-2022-kr", "abc", k_fffd},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_body(c.bytes, c.content_type), c.expected) << c.what;
    // Taking the bytes' buffer gives the same text.
    EXPECT_EQ(decode_body(std::string(c.bytes), c.content_type), c.expected) << c.what;
  }
}

// How much one U+FFFD stands for: E2 82 is the start of a valid sequence, so the two bytes give
// one. After F0 the next byte must be 90 to BF and after ED 80 to 9F, so in F0 80 80 and ED A0 80
// each byte is replaced on its own. In UTF-16LE, 3D D8 00 DE is the pair D83D DE00, which is
// U+1F600.
TEST(DecodeBody, MalformedSequencesBecomeOneReplacementEach) {
  struct Case {
    const char* what;
    const char* encoding;
    std::string bytes;
    std::string expected;
  };
  const Case cases[] = {
      {"a truncated sequence at the end", "UTF-8", "a\xE2\x82", "a" + k_fffd},
      {"an overlong lead and its continuations", "UTF-8", "\xF0\x80\x80", k_fffd + k_fffd + k_fffd},
      {"a surrogate encoded in UTF-8", "UTF-8", "\xED\xA0\x80", k_fffd + k_fffd + k_fffd},
      {"a bad byte inside a sequence starts over", "UTF-8",
       "\xE2\x82"
       "A",
       k_fffd + "A"},
      {"an odd byte at the end of UTF-16", "UTF-16BE", std::string("\0h\0", 3), "h" + k_fffd},
      {"an unpaired surrogate in UTF-16", "UTF-16LE", std::string("\x00\xD8h\0", 4), k_fffd + "h"},
      {"a surrogate pair in UTF-16", "UTF-16LE", std::string("\x3D\xD8\x00\xDE", 4), "😀"},
      {"empty input to the replacement encoding", "replacement", "", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(decode_with(c.encoding, c.bytes), c.expected) << c.what;
}

// The owning form keeps valid UTF-8 as it is and must find exactly what the
// decoder would replace.
TEST(DecodeBody, TakingTheBufferAgreesWithTheDecoderOnShortSequences) {
  std::vector<std::string> inputs;
  // Each input of one or two bytes, 256 + 65536 of them. FE FF and FF FE are among them, so both
  // forms must also agree on what looks like a UTF-16 byte-order mark.
  for (int a = 0; a < 256; ++a) {
    inputs.emplace_back(1, static_cast<char>(a));
    for (int b = 0; b < 256; ++b)
      inputs.push_back({static_cast<char>(a), static_cast<char>(b)});
  }
  // Holds the bounds of the ranges UTF-8 allows after a lead: A0 to BF after E0, 80 to 9F after
  // ED, 90 to BF after F0, 80 to 8F after F4.
  const unsigned char edges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90,
                                 0x9F, 0xA0, 0xBF, 0xC0, 0xF5, 0xFF};
  // Leads of three- and four-byte sequences, with F5 to F7, which are never valid. Each lead gives
  // 144 + 1728 inputs.
  for (int lead = 0xE0; lead <= 0xF7; ++lead) {
    for (unsigned char b : edges) {
      for (unsigned char c : edges) {
        inputs.push_back({static_cast<char>(lead), static_cast<char>(b), static_cast<char>(c)});
        for (unsigned char d : edges)
          inputs.push_back({static_cast<char>(lead), static_cast<char>(b), static_cast<char>(c),
                            static_cast<char>(d)});
      }
    }
  }
  for (const auto& input : inputs) {
    // The temporary string picks the form that takes the buffer. ASSERT stops at the first
    // difference instead of printing up to 110720 of them.
    ASSERT_EQ(decode_body(std::string(input), "text/plain"), decode_with("UTF-8", input))
        << testing::PrintToString(input);
  }
}

// The label is first turned into an encoding name, and that name has to be one the decoder
// accepts, so a label without a working decoder fails here.
TEST(DecodeBody, EveryEncodingOfTheLabelTableDecodesAscii) {
  const char* labels[] = {
      "ibm866",       "iso-8859-2",    "iso-8859-3",     "iso-8859-4",   "iso-8859-5",
      "iso-8859-6",   "iso-8859-7",    "iso-8859-8",     "iso-8859-8-i", "iso-8859-10",
      "iso-8859-13",  "iso-8859-14",   "iso-8859-15",    "iso-8859-16",  "koi8-r",
      "koi8-u",       "macintosh",     "windows-874",    "windows-1250", "windows-1251",
      "windows-1252", "windows-1253",  "windows-1254",   "windows-1255", "windows-1256",
      "windows-1257", "windows-1258",  "x-mac-cyrillic", "gbk",          "gb18030",
      "big5",         "euc-jp",        "iso-2022-jp",    "shift_jis",    "euc-kr",
      "utf-8",        "x-user-defined"};
  for (const char* label : labels) {
    auto encoding = encoding_for_label(label);
    ASSERT_TRUE(encoding) << label;
    EXPECT_EQ(decode_with(*encoding, "Tevarion 1.0"), "Tevarion 1.0") << label;
  }
  EXPECT_FALSE(encoding_for_label("utf-7"));
  // Blanks around a label and its case don't count, and US-ASCII is one more label of
  // windows-1252.
  EXPECT_EQ(encoding_for_label(" \tUS-ASCII\n"), "windows-1252");
}

// A name is matched whole, in any case and after percent-decoding, but written back as it came:
// %74oken=b becomes %74oken=[redacted]. An empty value is marked as well, a name without = has
// nothing to hide, and the fragment isn't searched.
TEST(RedactUrl, HidesKeyAndTokenValuesOnly) {
  struct Case {
    const char* what;
    const char* url;
    const char* expected;
  };
  const Case cases[] = {
      {"key and token", "https://api.trello.com/1/cards?key=abc&token=def&idList=7",
       "https://api.trello.com/1/cards?key=[redacted]&token=[redacted]&idList=7"},
      {"no query", "https://example.com/a/b", "https://example.com/a/b"},
      {"a name that only ends in key",
       "https://x/?monkey=1&key=", "https://x/?monkey=1&key=[redacted]"},
      {"any case and percent-encoded names", "https://x/?KEY=a&%74oken=b",
       "https://x/?KEY=[redacted]&%74oken=[redacted]"},
      {"the fragment is left as it is", "https://x/?key=a#token=b",
       "https://x/?key=[redacted]#token=b"},
      {"a name without a value", "https://x/?key&a=1", "https://x/?key&a=1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(redact_url(c.url), c.expected) << c.what;
}

TEST(WrapJsonString, EscapesAsTheJsonLibraryDoes) {
  // Runs from 0x00 to 0x7F, so the control characters, the quote, the backslash and DEL are
  // covered.
  std::string every_ascii;
  for (int c = 0; c < 0x80; ++c)
    every_ascii += static_cast<char>(c);
  const std::string texts[] = {
      "",
      "plain",
      every_ascii,
      "\"quoted\" \\ back\\slash",
      "ünï ✓ 😀 \xE2\x80\xA8",
      std::string(3, '\0') + "\n\n" + std::string(1000, '"'),
  };
  for (const auto& text : texts) {
    const std::string json_text = nlohmann::json(text).dump();
    EXPECT_EQ(wrap_json_string(text, "", ""), json_text);
    EXPECT_EQ(wrap_json_string(text, R"({"status":200,"body":)", "}"),
              R"({"status":200,"body":)" + json_text + "}");
  }
}

TEST(SameOrigin, ComparesSchemeHostAndPort) {
  struct Case {
    const char* from;
    const char* to;
    bool same;
  };
  const Case cases[] = {
      {"http://a.example/x", "http://a.example/y?q=1", true},
      {"http://a.example/", "http://a.example:80/", true},
      {"https://a.example/", "https://A.EXAMPLE:443/", true},
      {"http://u:p@a.example/", "http://a.example/", true},
      {"http://a.example/", "https://a.example/", false},
      {"http://a.example/", "http://a.example:8080/", false},
      {"http://a.example/", "http://b.example/", false},
      {"http://a.example/", "http://sub.a.example/", false},
      {"http://127.0.0.1:5000/", "http://localhost:5000/", false},
      {"http://[::1]:5000/", "http://[::1]:5000/z", true},
      {"http://a.example/", "not a url", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(same_origin(c.from, c.to), c.same) << c.from << " -> " << c.to;
}

// One exchange with a small limit on the response body.
tevarion::http::Outcome exchange_limited(const std::string& url, std::size_t limit) {
  std::promise<tevarion::http::Outcome> promise;
  auto outcome = promise.get_future();
  tevarion::http::start_exchange(
      tevarion::http::Request{.method = "GET",
                              .url = url,
                              .headers = {},
                              .body = std::nullopt,
                              .file_part = std::nullopt,
                              .timeout = 5s,
                              .max_body = limit},
      [&](tevarion::http::Outcome done) { promise.set_value(std::move(done)); });
  if (outcome.wait_for(10s) != std::future_status::ready)
    throw std::runtime_error("no outcome in time");
  return outcome.get();
}

TEST(Exchange, TheResponseBodyIsLimited) {
  const std::string at_limit(1000, 'a');
  const std::string past_limit(1001, 'b');
  LoopbackServer server([&](const ReceivedRequest& request) {
    const std::string& target = request.target;
    if (target == "/at-limit")
      return ScriptedReply::of(200, "OK", at_limit);
    if (target == "/past-limit")
      return ScriptedReply::of(200, "OK", past_limit);
    // No Content-Length, so the size shows only as the bytes arrive.
    if (target == "/until-close")
      return ScriptedReply{}.then(0ms, "HTTP/1.1 200 OK\r\n\r\n" + past_limit);
    // 3e8 is 1000 in hex, so the first chunk just fits and the one-byte second chunk passes the
    // limit.
    if (target == "/chunked")
      return ScriptedReply{}
          .then(0ms, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")
          .then(0ms, "3e8\r\n" + at_limit + "\r\n")
          .then(0ms, "1\r\nc\r\n0\r\n\r\n");
    if (target == "/redirect")
      return ScriptedReply::of(302, "Found", std::string(5000, 'r'), {{"Location", "/at-limit"}});
    return ScriptedReply::of(404, "Not Found", "");
  });
  struct Case {
    const char* path;
    bool fits;
  };
  const Case cases[] = {
      {"/at-limit", true},
      {"/past-limit", false},
      {"/until-close", false},
      {"/chunked", false},
      // The body of a redirect that is followed is not the answer.
      {"/redirect", true},
  };
  for (const auto& c : cases) {
    const std::string url = server.url(c.path);
    auto outcome = exchange_limited(url, 1000);
    if (c.fits) {
      auto* response = std::get_if<tevarion::http::Response>(&outcome);
      // The text after << is built only when the check fails; reading a Failure out of an outcome
      // that holds a Response would throw.
      ASSERT_NE(response, nullptr)
          << c.path << ": " << std::get<tevarion::http::Failure>(outcome).text;
      EXPECT_EQ(response->body, at_limit) << c.path;
      continue;
    }
    auto* failure = std::get_if<tevarion::http::Failure>(&outcome);
    ASSERT_NE(failure, nullptr) << c.path;
    EXPECT_EQ(failure->at, tevarion::http::FailedAt::Body) << c.path;
    EXPECT_EQ(failure->text,
              "Couldn't read the response from " + url + ": it is larger than 1000 bytes")
        << c.path;
  }
}

// Full case mapping can lengthen the text: straße has six letters, STRASSE seven.
TEST(ToUpper, UsesFullUnicodeCaseMapping) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"get", "GET"}, {"Patch", "PATCH"}, {"poſt", "POST"}, {"straße", "STRASSE"}, {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(to_upper(c.text), c.expected) << c.text;
}

} // namespace
