#include <gtest/gtest.h>

#include <string>

#include "reply_form.h"

namespace {

using shell::reply_form;
using shell::ReplyForm;

// `rows` objects of one column holding a string of `length` bytes.
std::string rows_of(std::size_t rows, const std::string& text) {
  std::string json = "[";
  for (std::size_t i = 0; i < rows; ++i)
    json += (i > 0 ? "," : "") + std::string(R"({"data":")") + text + "\"}";
  return json + "]";
}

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
  std::string text;
  while (text.size() < 4000)
    text += R"(\"key\":[1,2,{\"a\":\"b\\\\\"}],)";
  return text;
}();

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
  ASSERT_EQ(json.size(), 61U);
  EXPECT_EQ(reply_form(json, 20), ReplyForm::Value);
  EXPECT_EQ(reply_form(json, 40), ReplyForm::Text);
}

} // namespace
