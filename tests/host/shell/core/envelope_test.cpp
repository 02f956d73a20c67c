/*
 * Checks how a command message is split into token, name, arguments and optional headers, and how
 * deeply nested JSON is turned away. Arguments stay text in the envelope and are parsed later
 * through CommandCall::args(), so the tests follow them across both steps. The depth limit is
 * tried on the whole message, on the headers, on the bare depth counter and on the parser behind
 * it.
 */
#include <gtest/gtest.h>

#include <string>

#include "envelope.h"

namespace {

using namespace shell;

// Depth 2 gives "[[]]": each level adds one bracket pair.
std::string nested_arrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// Depth 2 gives {"a":{"a":1}}. The innermost 1 is a scalar and adds no level.
std::string nested_objects(std::size_t depth) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i)
    text += R"({"a":)";
  text += "1";
  text += std::string(depth, '}');
  return text;
}

// Far beyond the limit, and deep enough that a reader recursing once per level would be likely to
// exhaust its stack.
constexpr std::size_t k_million = 1'000'000;

// Only the arguments vary. The reply gets an empty sink because these tests look at the parsed
// arguments and not at an answer.
CommandCall call_with_args(std::string args_json) {
  return CommandCall{.name = "plugin:fs|exists",
                     .args_json = std::move(args_json),
                     .headers = {},
                     .window_label = "main",
                     .webview_label = "main",
                     .origin = "tevarion://localhost",
                     .grants = {},
                     .reply = Reply(Reply::Sink{})};
}

TEST(Envelope, ParsesTokenNameAndKeepsArgumentsAsText) {
  auto ok = parse_envelope("abc\n\"ollama_get\"\n{\"url\":\"u\\n\"}");
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok->token, "abc");
  EXPECT_EQ(ok->name, "ollama_get");
  EXPECT_EQ(ok->args_json, "{\"url\":\"u\\n\"}");

  auto with_headers = parse_envelope("t\n\"plugin:fs|write_file\"\n{}\n{\"path\":\"/a b\"}");
  ASSERT_TRUE(with_headers.ok());
  EXPECT_EQ(with_headers->args_json, "{}");
  EXPECT_EQ(with_headers->headers, (Headers{{"path", "/a b"}}));

  // Fewer than three lines, a name that is no JSON string, and headers that are no object of
  // strings all give the same message, so the caller does not learn which part was wrong.
  for (const char* bad : {"", "abc", "abc\n\"x\"", "abc\nx\n{}", "abc\n42\n{}", "abc\n\"x\n{}",
                          "t\n\"x\"\n{}\n[]", "t\n\"x\"\n{}\n{\"n\":1}"}) {
    auto parsed = parse_envelope(bad);
    ASSERT_FALSE(parsed.ok()) << bad;
    EXPECT_EQ(parsed.error().message, "Malformed command message");
  }
}

TEST(Envelope, NestingBeyondTheLimitIsMalformedWhereverItIs) {
  const std::string deep = nested_arrays(k_million);
  const std::string deep_object = nested_objects(k_million);
  // The deep value sits in turn inside the arguments, as the whole arguments, in place of the name
  // and in the headers.
  const std::string cases[] = {
      "t\n\"plugin:fs|exists\"\n{\"path\":" + deep + "}",
      "t\n\"plugin:sql|select\"\n{\"values\":" + deep_object + "}",
      "t\n\"plugin:fs|exists\"\n" + deep,
      "t\n" + deep + "\n{}",
      "t\n\"plugin:fs|write_file\"\n{}\n{\"path\":" + deep + "}",
  };
  for (const auto& message : cases) {
    auto parsed = parse_envelope(message);
    ASSERT_FALSE(parsed.ok()) << message.substr(0, 40);
    EXPECT_EQ(parsed.error().message, "Malformed command message");
  }
  // At the limit the arguments pass and are read like any others.
  auto at_limit = parse_envelope(
      "t\n\"plugin:fs|exists\"\n{\"path\":" + nested_arrays(k_max_json_depth - 1) + "}");
  // The object around "path" is a level itself, so the array inside may use one less than the
  // limit.
  ASSERT_TRUE(at_limit.ok());
  auto call = call_with_args(at_limit->args_json);
  auto args = call.args();
  ASSERT_TRUE(args.ok());
  // Indexing a mutable copy turns a missing key into null, which fails the expectation. On a const
  // json, operator[] has no defined result for a missing key.
  nlohmann::json copy = **args;
  EXPECT_TRUE(copy["path"].is_array());
}

TEST(Headers, AnObjectOfStringsOnly) {
  auto headers = parse_headers(R"({"path":"/tmp/a b","options":"{\"x\":1}","empty":""})");
  ASSERT_TRUE(headers.ok());
  EXPECT_EQ(*headers, (Headers{{"empty", ""}, {"options", R"({"x":1})"}, {"path", "/tmp/a b"}}));
  auto none = parse_headers("{}");
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());

  // Numbers, null and objects are refused as values, not converted to text, and a trailing comma
  // is an error.
  const std::string bad[] = {
      "",
      "[]",
      R"("path")",
      R"({"n":1})",
      R"({"a":"b",})",
      R"({"a":null})",
      R"({"a":{}})",
      "{" + std::string(R"("a":)") + nested_objects(k_million) + "}",
  };
  for (const auto& text : bad) {
    auto parsed = parse_headers(text);
    ASSERT_FALSE(parsed.ok()) << text.substr(0, 40);
    EXPECT_EQ(parsed.error().message, "Malformed command message");
  }
}

TEST(JsonDepth, CountsOnlyBracketsOutsideStrings) {
  struct Case {
    std::string text;
    bool within;
  };
  // In the row that fails after an escaped backslash, the string holds just that backslash and its
  // next quote closes it. The brackets behind it therefore count: one open array plus the limit is
  // one too many.
  const Case cases[] = {
      {"", true},
      {"{}", true},
      {nested_arrays(k_max_json_depth), true},
      {nested_arrays(k_max_json_depth + 1), false},
      {nested_objects(k_max_json_depth), true},
      {nested_objects(k_max_json_depth + 1), false},
      // Closed levels do not add up.
      {nested_arrays(k_max_json_depth) + nested_arrays(k_max_json_depth), true},
      // Brackets in strings, also after escaped quotes and backslashes.
      {"[\"" + std::string(2 * k_max_json_depth, '[') + "\"]", true},
      {R"(["\"[[[", "\\"])" + nested_arrays(k_max_json_depth - 1), true},
      {R"(["\\")" + std::string(k_max_json_depth, '[') + "]", false},
      // An unterminated string hides what follows it.
      {"[\"" + nested_arrays(k_million), true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(json_depth_within(c.text), c.within) << c.text.substr(0, 60);
  EXPECT_FALSE(json_depth_within(nested_arrays(k_million)));
  // With an explicit limit, three levels pass at 3 and fail at 2, so the limit itself is still
  // allowed.
  EXPECT_TRUE(json_depth_within("[[[]]]", 3));
  EXPECT_FALSE(json_depth_within("[[[]]]", 2));
}

// Text that is too deep looks to callers just like text with a syntax error: a discarded value, no
// exception. args() turns that into an error naming the command.
TEST(JsonDepth, TooDeepTextParsesAsDiscardedAndArgumentsFailCleanly) {
  EXPECT_TRUE(parse_json(nested_arrays(k_million)).is_discarded());
  EXPECT_TRUE(parse_json("{").is_discarded());
  EXPECT_EQ(parse_json(R"({"a":[1]})"), nlohmann::json({{"a", {1}}}));

  auto call = call_with_args(R"({"path":)" + nested_arrays(k_million) + "}");
  auto args = call.args();
  ASSERT_FALSE(args.ok());
  EXPECT_EQ(args.error().message,
            "invalid args for command plugin:fs|exists: expected a JSON object");
}

} // namespace
