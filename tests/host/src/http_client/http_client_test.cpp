#include <gtest/gtest.h>

#include <string>

#include "tevarion/http_client.h"

namespace {

using tevarion::http::decode_body;
using tevarion::http::decode_with;
using tevarion::http::encoding_for_label;
using tevarion::http::redact_url;
using tevarion::http::to_upper;

const std::string k_fffd = "\xEF\xBF\xBD";

TEST(DecodeBody, FollowsTheCharsetOfTheContentType) {
  struct Case {
    const char* what;
    const char* content_type;
    std::string bytes;
    std::string expected;
  };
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
  for (const auto& c : cases)
    EXPECT_EQ(decode_body(c.bytes, c.content_type), c.expected) << c.what;
}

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
  EXPECT_EQ(encoding_for_label(" \tUS-ASCII\n"), "windows-1252");
}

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
