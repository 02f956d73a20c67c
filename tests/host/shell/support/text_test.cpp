/*
 * Runs percent decoding and UTF-8 validation over tables of literal inputs, malformed ones
 * included: decoding leaves a bad escape as it stands, while validation refuses the whole text.
 */
#include "shell_support/text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using shell::support::is_utf8;
using shell::support::percent_decode;
using shell::support::PlusSign;

struct DecodeCase {
  std::string_view what;
  std::string_view input;
  PlusSign plus;
  // An owning string, because one expected value holds a NUL byte and must keep its length of 3.
  std::string decoded;
};

TEST(PercentDecode, DecodesEscapesAndLeavesTheRest) {
  // Decoding makes a single pass: in "%2B+" the plus that comes from the escape stays, while the
  // raw one becomes a space. The result need not be UTF-8, so a caller that needs text has to
  // check it separately.
  const DecodeCase cases[] = {
      {"an escape either case", "%41%6a%6A", PlusSign::Literal, "Ajj"},
      {"a lone percent at the end", "50%", PlusSign::Literal, "50%"},
      {"one hex digit short", "%4", PlusSign::Literal, "%4"},
      {"an escape that ends the text", "x%41", PlusSign::Literal, "xA"},
      {"not hex", "%zz%g1", PlusSign::Literal, "%zz%g1"},
      {"a NUL byte", "a%00b", PlusSign::Literal, std::string("a\0b", 3)},
      {"bytes that are no UTF-8", "%FF%C0", PlusSign::Literal, "\xFF\xC0"},
      {"plus kept", "a+b", PlusSign::Literal, "a+b"},
      {"plus as a space", "a+b", PlusSign::Space, "a b"},
      {"an escaped plus stays a plus", "%2B+", PlusSign::Space, "+ "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(percent_decode(c.input, c.plus), c.decoded) << c.what;
}

TEST(IsUtf8, AcceptsWellFormedTextOnly) {
  const std::pair<std::string_view, bool> cases[] = {
      {"", true},
      {"plain", true},
      {"caf\xC3\xA9", true},
      {"\xE2\x82\xAC", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
      {"\xC0\x80", false},         // overlong NUL
      {"\xE0\x80\x80", false},     // overlong
      {"\xED\xA0\x80", false},     // a surrogate
      {"\xF4\x90\x80\x80", false}, // past U+10FFFF
      {"\xE2\x82", false},         // cut short
      {"\x80", false},             // a lone continuation
      {"\xFF", false},
      {"ok\xC3", false}, // cut at the very end
      {std::string_view("a\0b", 3), true},
  };
  // The bytes are printed escaped, since a failing case may not be printable text.
  for (const auto& [bytes, expected] : cases)
    EXPECT_EQ(is_utf8(bytes), expected) << testing::PrintToString(std::string(bytes));
}

} // namespace
