/*
 * Checks how a JSON reply is sent to the page: as text or as a value, and whole or cut into
 * pieces. Each group is a table of named cases run through a parameterized test. Cutting is
 * verified by reversal: joined() and rebuilt() put the pieces together again and the result must
 * equal the parsed original. Many inputs hide brackets, commas and quotes inside strings, because
 * the code under test must not mistake them for structure.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "reply_form.h"

namespace {

using shell::reply_form;
using shell::ReplyForm;

// `rows` objects of one column holding a string of `length` bytes.
std::string rows_of(std::size_t rows, const std::string& text) {
  // One row takes 11 bytes besides its text, and commas stand only between rows. The text goes in
  // unescaped, so it must already be valid inside a JSON string.
  std::string json = "[";
  for (std::size_t i = 0; i < rows; ++i)
    json += (i > 0 ? "," : "") + std::string(R"({"data":")") + text + "\"}";
  return json + "]";
}

// `what` names the case in a failure message, as the JSON itself may be very long.
struct FormCase {
  const char* what;
  std::string json;
  ReplyForm form;
};

class ReplyFormCases : public testing::TestWithParam<FormCase> {};

TEST_P(ReplyFormCases, PicksTheFasterForm) {
  EXPECT_EQ(reply_form(GetParam().json), GetParam().form) << GetParam().what;
}

// A whole record is a few KiB; a small row is tens of bytes.
const std::string k_record(4000, 'x');
// Separators inside a string are no values: JSON text stored in a column.
const std::string k_quoted_record = [] {
  // Whole fragments are appended until 4000 bytes are reached, so no escape sequence is cut in
  // half. The quotes are escaped already, which lets the text stand inside a JSON string.
  std::string text;
  while (text.size() < 4000)
    text += R"(\"key\":[1,2,{\"a\":\"b\\\\\"}],)";
  return text;
}();

// A small row is 15 bytes with its comma and holds two values, the object and its member: about 7
// bytes per value, so Text. A whole record has about 2000 bytes per value, so Value. If the
// separators in the quoted records were counted as values, that average would drop sharply.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyFormCases,
    testing::Values(
        // A string value would be ambiguous with JSON text; scalars are cheap.
        FormCase{"a long string", "\"" + k_record + "\"", ReplyForm::Text},
        FormCase{"a number", "42", ReplyForm::Text}, FormCase{"null", "null", ReplyForm::Text},
        FormCase{"empty text", "", ReplyForm::Text},
        FormCase{"an empty array", "[]", ReplyForm::Text},
        FormCase{"many small rows", rows_of(1000, "row"), ReplyForm::Text},
        FormCase{"a few whole records", rows_of(50, k_record), ReplyForm::Value},
        FormCase{"records of JSON text", rows_of(50, k_quoted_record), ReplyForm::Value},
        FormCase{"white space before the object", "  \n{\"data\":\"" + k_record + "\"}",
                 ReplyForm::Value},
        FormCase{"an unterminated string", "[\"" + k_record, ReplyForm::Text}));

TEST(ReplyForm, ThresholdIsBytesPerValue) {
  // 3 values (the array, the object, its member) in 61 bytes.
  const std::string json = rows_of(1, std::string(48, 'y'));
  // 61 bytes over 3 values are about 20.3 per value, just above the threshold of 20 and well below
  // 40.
  ASSERT_EQ(json.size(), 61U);
  EXPECT_EQ(reply_form(json, 20), ReplyForm::Value);
  EXPECT_EQ(reply_form(json, 40), ReplyForm::Text);
}

} // namespace

namespace {

using shell::split_json_array;

// The elements of every piece, in order, as one array.
nlohmann::json joined(const std::vector<std::string>& pieces) {
  // Each piece has to be a complete JSON array of its own, otherwise parse throws and the test
  // fails.
  nlohmann::json all = nlohmann::json::array();
  for (const auto& piece : pieces)
    for (auto& element : nlohmann::json::parse(piece))
      all.push_back(std::move(element));
  return all;
}

// `piece_bytes` is a target and not a hard limit: an element is never split, so a piece can be
// longer.
struct SplitCase {
  const char* what;
  std::string json;
  std::size_t piece_bytes;
  std::size_t pieces; // 0: sent whole
};

class SplitCases : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCases, PiecesHoldTheSameElements) {
  const auto& c = GetParam();
  const auto pieces = split_json_array(c.json, c.piece_bytes);
  // Stops here on a wrong count, since comparing the contents would add nothing.
  ASSERT_EQ(pieces.size(), c.pieces) << c.what;
  if (c.pieces > 0) {
    EXPECT_EQ(joined(pieces), nlohmann::json::parse(c.json)) << c.what;
  }
}

// Separators and brackets inside strings, escaped quotes, nested arrays.
const std::string k_tricky_row =
    R"({"data":"a, b ] } [ \"q\", \\","n":[1,[2,3],{"x":","}],"s":"\\\""})";

// `between` can hold white space around the comma, to show that the cut does not rely on compact
// JSON.
std::string repeated(const std::string& element, std::size_t count, const char* between = ",") {
  std::string json = "[";
  for (std::size_t i = 0; i < count; ++i)
    json += (i > 0 ? between : "") + element;
  return json + "]";
}

// A tricky row is 66 bytes. Three make about 200 and the fourth goes past 256, so 100 rows give 25
// pieces. With a size of 100 the second row goes past it, and 10 rows give 5. Malformed text is
// sent whole, as is anything that fits one piece.
INSTANTIATE_TEST_SUITE_P(
    Replies, SplitCases,
    testing::Values(
        SplitCase{"rows with separators inside strings", repeated(k_tricky_row, 100), 256, 25},
        SplitCase{"white space around and between",
                  "  " + repeated(k_tricky_row, 10, " ,\n ") + "\n", 100, 5},
        SplitCase{"an element longer than a piece",
                  repeated("\"" + std::string(500, 'z') + "\"", 3), 100, 3},
        SplitCase{"one piece's worth", repeated(k_tricky_row, 2), 1024, 0},
        SplitCase{"an object", "{\"a\":" + repeated(k_tricky_row, 50) + "}", 64, 0},
        SplitCase{"a string", "\"" + std::string(500, 'z') + "\"", 64, 0},
        SplitCase{"an unterminated string", "[" + k_tricky_row + ",\"" + std::string(500, 'z'), 64,
                  0},
        SplitCase{"an unclosed array", "[" + repeated(k_tricky_row, 10), 64, 0},
        SplitCase{"text after the array", repeated(k_tricky_row, 10) + "[]", 64, 0},
        SplitCase{"a trailing comma", "[" + k_tricky_row + "," + k_tricky_row + ",]", 64, 0},
        SplitCase{"no piece size", repeated(k_tricky_row, 10), 0, 0}));

} // namespace

namespace {

using shell::split_json_reply;

// The reply put back together as the page does: the pieces' elements pushed
// onto the array the path leads to in the first piece.
nlohmann::json rebuilt(const shell::SplitReply& split) {
  // `target` points into `whole` and moves one step down per path key. For [0,"data","testCases"]
  // it goes to element 0, then to two members by name. A number must be read as an index, as a
  // string key would not work on an array.
  auto whole = nlohmann::json::parse(split.skeleton);
  nlohmann::json* target = &whole;
  for (const auto& key : nlohmann::json::parse(split.path_json))
    target =
        key.is_string() ? &(*target)[key.get<std::string>()] : &(*target)[key.get<std::size_t>()];
  for (const auto& piece : split.pieces)
    for (auto& element : nlohmann::json::parse(piece))
      target->push_back(std::move(element));
  return whole;
}

// A path of "[]" is not the same as nullptr: it is the empty path, meaning that the reply itself
// is the array to cut.
struct ReplyCase {
  const char* what;
  std::string json;
  const char* path; // nullptr: sent whole
};

class SplitReplyCases : public testing::TestWithParam<ReplyCase> {};

TEST_P(SplitReplyCases, CutsTheLongestArray) {
  const auto& c = GetParam();
  const auto split = split_json_reply(c.json, 256);
  if (!c.path) {
    EXPECT_FALSE(split) << c.what;
    return;
  }
  ASSERT_TRUE(split) << c.what;
  EXPECT_EQ(split->path_json, c.path) << c.what;
  // A single piece would save nothing over sending the reply whole.
  EXPECT_GE(split->pieces.size(), 2U) << c.what;
  EXPECT_EQ(rebuilt(*split), nlohmann::json::parse(c.json)) << c.what;
}

// 40 rows of 66 bytes come to 2681 bytes with commas and brackets, over ten times the piece size
// of 256 used above.
const std::string k_cases = repeated(k_tricky_row, 40);

// The short arrays "steps" and "after" stay in the skeleton while "testCases" is cut. In the
// escaped-key case the path ["a",1,1,...] takes the second element twice, and the key keeps its
// escapes. Three rows are only 202 bytes, below one piece, and a single 2000-byte element cannot
// be divided, so both go whole.
INSTANTIATE_TEST_SUITE_P(
    Replies, SplitReplyCases,
    testing::Values(ReplyCase{"rows of a select", k_cases, "[]"},
                    ReplyCase{"the cases of the one suite selected",
                              R"([{"data":{"id":"s","steps":["a","b"],"testCases":)" + k_cases +
                                  R"(,"after":[1,2]}}])",
                              R"([0,"data","testCases"])"},
                    ReplyCase{"a key with escapes, inside an array of arrays",
                              R"({"a":[[1],[2,{"k\"ey]":)" + k_cases + "}]]}",
                              R"(["a",1,1,"k\"ey]"])"},
                    ReplyCase{"a key after a member holding a comma",
                              R"({"x":"a,b","y":{"p":1,"q":)" + k_cases + "}}", R"(["y","q"])"},
                    ReplyCase{"too small to cut", repeated(k_tricky_row, 3), nullptr},
                    ReplyCase{"one element longer than the rest",
                              "[\"" + std::string(2000, 'z') + "\"]", nullptr},
                    ReplyCase{"brackets of different kinds", "{\"a\":" + k_cases + "]", nullptr},
                    ReplyCase{"an unterminated string", k_cases + "\"", nullptr}));

} // namespace
