// The sign-in's readers of Google's replies, the profile it answers, and the
// secrets and addresses it makes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tevarion/google_auth.h"

namespace {

using namespace tevarion::google_auth;

template <typename T> std::string error_of(const shell::Result<T>& result) {
  return result.ok() ? "read" : result.error().message;
}

// Balanced brackets, one level for each step of depth. Inside an object, 127 of them make 128
// levels, the deepest nesting accepted, and 128 make 129, which is refused.
std::string nested_arrays(int depth) {
  return std::string(static_cast<std::size_t>(depth), '[') +
         std::string(static_cast<std::size_t>(depth), ']');
}

TEST(TokenResponseReader, ReadsOnlyWhatTheRulesAllow) {
  struct Case {
    const char* what;
    std::string body;
    std::string expected; // the token, or "error: <text>"
  };
  const Case cases[] = {
      {"the key alone", R"({"access_token":"ya29.a"})", "ya29.a"},
      {"a whole Google reply",
       R"({"access_token":"ya29.a","expires_in":3599,"scope":"openid email","token_type":"Bearer",)"
       R"("id_token":"x.y.z","refresh_token":null,"extra":{"deep":[1,{"access_token":5}]}})",
       "ya29.a"},
      {"escapes are decoded", R"({"access_token":"a\/b\u00e9"})", "a/b\xC3\xA9"},
      {"whitespace around the value", " \t\r\n{\"access_token\" : \"t\"}\n \r\t", "t"},
      {"the fields as an array", R"(["t"])", "t"},
      {"keys are case-sensitive", R"({"Access_Token":"t"})", "error: missing field access_token"},
      {"missing", R"({"token_type":"Bearer"})", "error: missing field access_token"},
      {"given twice", R"({"access_token":"a","access_token":"b"})",
       "error: duplicate field access_token"},
      {"a number", R"({"access_token":5})",
       "error: invalid type for access_token: a number, expected a string"},
      {"null", R"({"access_token":null})",
       "error: invalid type for access_token: null, expected a string"},
      {"an object", R"({"access_token":{"v":"t"}})",
       "error: invalid type for access_token: an object, expected a string"},
      {"a bare string", R"("t")", "error: invalid type: a string, expected struct TokenResponse"},
      {"null body", "null", "error: invalid type: null, expected struct TokenResponse"},
      {"an empty array", "[]",
       "error: invalid length 0, expected struct TokenResponse with 1 element"},
      {"two elements", R"(["a","b"])",
       "error: invalid length: more than 1, expected struct TokenResponse with 1 element"},
      {"a second value after it", R"({"access_token":"t"} {})",
       "error: trailing characters at line 1, column 22"},
      {"text after it", "{\"access_token\":\"t\"}\nx",
       "error: trailing characters at line 2, column 1"},
      {"a byte-order mark", "\xEF\xBB\xBF{\"access_token\":\"t\"}",
       "error: expected a JSON value at line 1, column 1, found a byte-order mark"},
      {"128 levels", R"({"x":)" + nested_arrays(127) + R"(,"access_token":"t"})", "t"},
      {"129 levels", R"({"x":)" + nested_arrays(128) + R"(,"access_token":"t"})",
       "error: nesting deeper than 128 levels"},
  };
  for (const auto& c : cases) {
    auto read = parse_token_response(c.body);
    // The prefix keeps an error from being mistaken for a token with the same text.
    EXPECT_EQ(read.ok() ? read.value().access_token : "error: " + read.error().message, c.expected)
        << c.what;
  }
}

TEST(TokenResponseReader, SyntaxErrorsNeverQuoteTheBody) {
  // The bodies break at different points: a string that never closes, a stray character after the
  // value, a value without quotes, and no text at all.
  for (std::string body : {R"({"access_token":"ya29.secret)", R"({"access_token":"ya29.secret"x)",
                           R"({"access_token":ya29.secret})", ""}) {
    auto read = parse_token_response(body);
    ASSERT_FALSE(read.ok()) << body;
    EXPECT_EQ(read.error().message.find("ya29"), std::string::npos) << read.error().message;
    // The JSON library puts this tag in its own messages, which can also quote the last text read.
    // Its absence shows that the message was written anew and not passed through.
    EXPECT_EQ(read.error().message.find("json.exception"), std::string::npos)
        << read.error().message;
    EXPECT_TRUE(read.error().message.starts_with("parse error at line 1, column "))
        << read.error().message;
  }
}

// The quotes keep an empty text, shown as "", apart from a field that is absent.
std::string shown(const std::optional<std::string>& field) {
  return field ? "\"" + *field + "\"" : "absent";
}

TEST(UserInfoReader, OptionalFieldsMayBeNullOrAbsent) {
  struct Case {
    const char* what;
    const char* body;
    std::string expected; // name|given_name|email|picture, or the error
  };
  // Null reads the same as a missing key, yet it still counts as an occurrence, so a null followed
  // by a text is a duplicate. The array form needs all four positions even though each may be
  // null. In the trailing text case the object ends at column 15, so the bracket is at 16. A
  // missing e-mail is no error here; profile_from refuses it.
  const Case cases[] = {
      {"every field",
       R"({"sub":"1","name":"Ada L","given_name":"Ada","email":"a@x","picture":"p","locale":"en"})",
       R"("Ada L"|"Ada"|"a@x"|"p")"},
      {"null picture, no name", R"({"email":"a@x","picture":null})",
       R"(absent|absent|"a@x"|absent)"},
      {"no email reads", R"({"name":"Ada"})", R"("Ada"|absent|absent|absent)"},
      {"an empty object", "{}", "absent|absent|absent|absent"},
      {"the fields as an array", R"(["n",null,"e",null])", R"("n"|absent|"e"|absent)"},
      {"three elements", R"(["n",null,"e"])",
       "invalid length 3, expected struct UserInfo with 4 elements"},
      {"a boolean email", R"({"email":true})",
       "invalid type for email: a boolean, expected a string or null"},
      {"a repeated key, null first", R"({"email":null,"email":"a@x"})", "duplicate field email"},
      {"a number body", "5", "invalid type: a number, expected struct UserInfo"},
      {"trailing text", R"({"email":"a@x"}])", "trailing characters at line 1, column 16"},
  };
  for (const auto& c : cases) {
    auto read = parse_user_info(c.body);
    std::string got = read.ok()
                          ? shown(read.value().name) + "|" + shown(read.value().given_name) + "|" +
                                shown(read.value().email) + "|" + shown(read.value().picture)
                          : read.error().message;
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

TEST(GoogleProfile, FallbacksApplyOnlyToAbsentFields) {
  struct Case {
    const char* what;
    UserInfo info;
    std::string expected; // the reply, or the failure
  };
  // A missing name becomes the e-mail. A missing given name is the part of the name before its
  // first blank: "Ada King Lovelace" gives "Ada", and " Ada" gives an empty text because nothing
  // precedes the blank. A tab or a no-break space does not split. An empty text counts as present,
  // so no fallback replaces it. The raw literals are broken up around \xC2\xA0, since escapes are
  // not processed inside them.
  const Case cases[] = {
      {"every field",
       {"Ada Lovelace", "Ada", "ada@x.org", "https://p/a.png"},
       R"({"name":"Ada Lovelace","given_name":"Ada","email":"ada@x.org","picture":"https://p/a.png"})"},
      {"no name, no given name",
       {std::nullopt, std::nullopt, "ada@x.org", std::nullopt},
       R"({"name":"ada@x.org","given_name":"ada@x.org","email":"ada@x.org","picture":null})"},
      {"three words",
       {"Ada King Lovelace", std::nullopt, "a@x", std::nullopt},
       R"({"name":"Ada King Lovelace","given_name":"Ada","email":"a@x","picture":null})"},
      {"a leading blank",
       {" Ada", std::nullopt, "a@x", std::nullopt},
       R"({"name":" Ada","given_name":"","email":"a@x","picture":null})"},
      {"only the blank separates",
       {"Ada\tKing\xC2\xA0L", std::nullopt, "a@x", std::nullopt},
       R"({"name":"Ada\tKing)"
       "\xC2\xA0"
       R"(L","given_name":"Ada\tKing)"
       "\xC2\xA0"
       R"(L","email":"a@x","picture":null})"},
      {"empty texts stay",
       {"", "", "a@x", ""},
       R"({"name":"","given_name":"","email":"a@x","picture":""})"},
      {"escaped in the reply",
       {"A \"Q\" \\ \xC3\xA9", std::nullopt, "a@x", std::nullopt},
       R"({"name":"A \"Q\" \\ é","given_name":"A","email":"a@x","picture":null})"},
      {"no email",
       {"Ada", "Ada", std::nullopt, std::nullopt},
       "Google didn't return an email address."},
  };
  for (const auto& c : cases) {
    auto profile = profile_from(c.info);
    // Compared as text, so the key order, the escaping and the explicit null for a missing picture
    // are part of the result.
    EXPECT_EQ(profile.ok() ? serialize_google_profile(profile.value()) : profile.error().message,
              c.expected)
        << c.what;
  }
}

// The hash is taken over the verifier's characters as sent, not over the random bytes they encode.
TEST(SignInSecrets, ChallengeIsTheS256OfTheVerifierText) {
  // RFC 7636, appendix B.
  EXPECT_EQ(code_challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  // Lengths 1, 2 and 4 would end in "=" in plain base64; here the padding is left out. The bits of
  // FB FF BF split into 62, 63, 62, 63, the two values whose characters differ in the URL
  // alphabet, hence "-_-_".
  const std::pair<std::string, std::string> encodings[] = {
      {"", ""},        {"f", "Zg"},        {"fo", "Zm8"},
      {"foo", "Zm9v"}, {"foob", "Zm9vYg"}, {"\xFB\xFF\xBF", "-_-_"}};
  for (const auto& [bytes, text] : encodings)
    EXPECT_EQ(base64url(bytes), text);
}

TEST(SignInSecrets, VerifierChallengeAndStateHaveTheirLengths) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  auto drawn = random_bytes(64);
  ASSERT_TRUE(drawn.ok());
  std::string verifier = base64url(drawn.value());
  std::string challenge = code_challenge(verifier);
  std::string state = base64url(random_bytes(16).value());
  // Each character carries 6 bits and a remainder takes one more: 64 bytes are 512 bits and need
  // 86 characters, the 32-byte hash needs 43 and 16 bytes need 22.
  for (auto [text, length] : {std::pair{verifier, 86u}, {challenge, 43u}, {state, 22u}}) {
    EXPECT_EQ(text.size(), length);
    EXPECT_EQ(text.find_first_not_of(alphabet), std::string::npos) << text;
  }
  // Two draws of 128 bits are practically never equal, so a match would mean that the generator
  // repeats itself.
  EXPECT_NE(base64url(random_bytes(16).value()), state);
}

TEST(SignInSecrets, AuthorizationUrlHasItsEightParametersInOrder) {
  // The client id stays as it is because letters, digits, "-", "." and "~" need no escape, while
  // the colons and slashes of the redirect URI do. The endpoint itself is not encoded.
  EXPECT_EQ(authorization_url("https://accounts.example/o/oauth2/v2/auth", "id-1.apps~x",
                              "http://127.0.0.1:53127",
                              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM", "s_t-a_te"),
            "https://accounts.example/o/oauth2/v2/auth?client_id=id-1.apps~x"
            "&redirect_uri=http%3A%2F%2F127.0.0.1%3A53127&response_type=code"
            "&scope=openid%20email%20profile"
            "&code_challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"
            "&code_challenge_method=S256&state=s_t-a_te&access_type=online");
  // In a URL a blank becomes %20, "~" stays and "*" is escaped; é is escaped byte by byte.
  EXPECT_EQ(percent_encode("a b+c/\xC3\xA9~*"), "a%20b%2Bc%2F%C3%A9~%2A");
}

TEST(SignInSecrets, TokenFormUsesTheFormEncoding) {
  // The form encoding differs on just those characters: a blank becomes "+", "~" becomes %7E and
  // "*" stays. The two encoders are therefore not interchangeable.
  EXPECT_EQ(form_encode({{"code", "4/0A b+c~*"}, {"redirect_uri", "http://127.0.0.1:9"}}),
            "code=4%2F0A+b%2Bc%7E*&redirect_uri=http%3A%2F%2F127.0.0.1%3A9");
}

} // namespace
