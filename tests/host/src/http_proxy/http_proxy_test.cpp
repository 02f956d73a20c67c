// The HTTP bridge against real HTTP servers on 127.0.0.1.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app_call.h"
#include "loopback_server.h"
#include "run_command.h"
#include "tevarion/host.h"
#include "tevarion/http_proxy.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using shell::ReplyOutcome;
using test_support::failure_of;
using test_support::LoopbackServer;
using test_support::ReceivedRequest;
using test_support::ScriptedReply;

// Time-out for the tests with slow replies. It has to lie below the servers' delays of 1500 ms and
// 250 + 250 ms, and above one hop of 250 ms.
constexpr auto k_short = 400ms;

// Through the bridge this reply comes back as the payload {"status":200,"body":"done"}, which many
// tests compare with.
ScriptedReply ok_reply(const ReceivedRequest&) {
  return ScriptedReply::of(200, "OK", "done", {{"Content-Type", "text/plain"}});
}

// Calls the command's function directly instead of through the dispatcher, so that a test can set
// the time-out.
ReplyOutcome request(const json& args, std::chrono::milliseconds timeout = 5s) {
  return test_support::run_command(
      [&](shell::CommandCall call) {
        tevarion::native_http_request_within(std::move(call), timeout);
      },
      "native_http_request", args);
}

// The same for an upload whose body is the decoded bodyBase64 argument.
ReplyOutcome binary_upload(const json& args, std::chrono::milliseconds timeout = 5s) {
  return test_support::run_command(
      [&](shell::CommandCall call) {
        tevarion::native_binary_upload_within(std::move(call), timeout);
      },
      "native_binary_upload", args);
}

// Takes no method: the file goes out as a POST.
ReplyOutcome multipart_upload(const json& args, std::chrono::milliseconds timeout = 5s) {
  return test_support::run_command(
      [&](shell::CommandCall call) {
        tevarion::native_multipart_upload_within(std::move(call), timeout);
      },
      "native_multipart_upload", args);
}

// A loopback port nothing listens on.
int closed_port() {
  // Binds to port 0 so that the system picks a free one, reads the number back and closes the
  // socket again. As listen() is never called, a connection to that port is refused. The port is
  // free for others once this returns, so use it at once.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    throw std::runtime_error("bind failed");
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

// The method is upper-cased first, then looked up in the set of the command: GET and DELETE pass
// as a request but not as an upload. Blanks are not trimmed, so "get " is refused, and the failure
// shows the upper-cased text.
TEST(HttpBridge, MethodsAreUpperCasedAndCheckedAgainstEachCommandsSet) {
  struct Case {
    const char* what;
    bool binary;
    const char* method;
    const char* sent;    // what the server sees, or nullptr
    const char* failure; // the failure text, or nullptr
  };
  const Case cases[] = {
      {"patch", false, "patch", "PATCH", nullptr},
      {"mixed case", false, "Get", "GET", nullptr},
      {"delete", false, "delete", "DELETE", nullptr},
      {"full Unicode upper-casing: long s", false, "poſt", "POST", nullptr},
      {"head is not accepted", false, "head", nullptr, "Unsupported method: HEAD"},
      {"options", false, "OPTIONS", nullptr, "Unsupported method: OPTIONS"},
      {"empty", false, "", nullptr, "Unsupported method: "},
      {"a trailing blank", false, "get ", nullptr, "Unsupported method: GET "},
      {"the text shown is upper-cased in full", false, "straße", nullptr,
       "Unsupported method: STRASSE"},
      {"upload: put", true, "put", "PUT", nullptr},
      {"upload: patch", true, "Patch", "PATCH", nullptr},
      {"upload: post", true, "post", "POST", nullptr},
      {"upload: get", true, "GET", nullptr, "Unsupported method: GET"},
      {"upload: delete", true, "DELETE", nullptr, "Unsupported method: DELETE"},
  };
  for (const auto& c : cases) {
    // A new server for each case, so the counts of connections and requests start at zero.
    LoopbackServer server(ok_reply);
    json args = {{"url", server.url("/m")}, {"method", c.method}, {"headers", json::object()}};
    // Valid base64 for the letter A, so only the method can make the upload fail.
    if (c.binary)
      args["bodyBase64"] = "QQ==";
    ReplyOutcome outcome = c.binary ? binary_upload(args) : request(args);
    if (c.failure) {
      EXPECT_EQ(failure_of(outcome), c.failure) << c.what;
      EXPECT_EQ(server.connections(), 0) << c.what;
      continue;
    }
    EXPECT_EQ(outcome.payload, R"({"status":200,"body":"done"})") << c.what;
    ASSERT_EQ(server.requests().size(), 1u) << c.what;
    EXPECT_EQ(server.requests()[0].method, c.sent) << c.what;
  }
}

// Null counts as absent, while empty text is a body of length zero. The two look alike in
// got.body, so Content-Length is what tells them apart.
TEST(HttpBridge, BodyAbsentNullEmptyOrTextIsSentAsGiven) {
  struct Case {
    const char* what;
    const char* method;
    json body; // a discarded value: no body key at all
    json headers;
    bool has_length;
    std::string sent;
  };
  // Null is a case of its own here, so absence needs another marker.
  const json absent = json(json::value_t::discarded);
  const Case cases[] = {
      {"absent", "GET", absent, json::object(), false, ""},
      {"null", "POST", nullptr, json::object(), false, ""},
      {"empty text", "GET", "", json::object(), true, ""},
      {"text as UTF-8", "PUT", "{\"name\":\"é ✓\"}", json::object(), true, "{\"name\":\"é ✓\"}"},
      {"a Content-Type only from the page", "POST", "a=1",
       json{{"Content-Type", "application/x-www-form-urlencoded"}}, true, "a=1"},
  };
  for (const auto& c : cases) {
    LoopbackServer server(ok_reply);
    json args = {{"url", server.url("/b")}, {"method", c.method}, {"headers", c.headers}};
    // The marker must not get into the arguments, as a discarded value isn't valid JSON when
    // dumped.
    if (!c.body.is_discarded())
      args["body"] = c.body;
    EXPECT_EQ(request(args).payload, R"({"status":200,"body":"done"})") << c.what;
    ASSERT_EQ(server.requests().size(), 1u) << c.what;
    const ReceivedRequest got = server.requests()[0];
    EXPECT_EQ(got.has_header("Content-Length"), c.has_length) << c.what;
    EXPECT_EQ(got.body, c.sent) << c.what;
    // The host adds no Content-Type of its own.
    EXPECT_EQ(got.header("Content-Type"), c.headers.value("Content-Type", "")) << c.what;
    // libcurl can add Expect: 100-continue to a request with a body, and would then wait for the
    // server before sending it.
    EXPECT_FALSE(got.has_header("Expect")) << c.what;
  }
}

// In libcurl's header lists, "X-Empty:" removes a header and "X-Empty;" sends it empty, so an
// empty value needs its own form to go out at all.
TEST(HttpBridge, HeadersGoOutAsGivenAndEmptyValuesStayEmpty) {
  LoopbackServer server(ok_reply);
  json headers = {{"Authorization", "Basic cWE6dG9rZW4="},
                  {"Accept", "application/json"},
                  {"X-Empty", ""},
                  {"X-Unicode", "é"}};
  ASSERT_EQ(
      request({{"url", server.url("/h?q=1")}, {"method", "GET"}, {"headers", headers}}).payload,
      R"({"status":200,"body":"done"})");
  const ReceivedRequest got = server.requests().at(0);
  EXPECT_EQ(got.target, "/h?q=1");
  EXPECT_EQ(got.header("Authorization"), "Basic cWE6dG9rZW4=");
  EXPECT_EQ(got.header("Accept"), "application/json");
  // Both checks are needed, since header() also gives an empty string for a header that is
  // missing.
  EXPECT_TRUE(got.has_header("X-Empty"));
  EXPECT_EQ(got.header("X-Empty"), "");
  EXPECT_EQ(got.header("X-Unicode"), "é");
}

// An error status is an answer, not a failure: the call succeeds and the caller reads the status.
// The body travels as a JSON string, so its own quotes arrive escaped: {"id":7} becomes
// "{\"id\":7}".
TEST(HttpBridge, EveryStatusIsRepliedAsAProxyResponse) {
  struct Case {
    int status;
    const char* reason;
    std::string body;
    const char* expected;
  };
  const Case cases[] = {
      {200, "OK", R"({"id":7})", R"({"status":200,"body":"{\"id\":7}"})"},
      {401, "Unauthorized", R"({"message":"Bad credentials"})",
       R"({"status":401,"body":"{\"message\":\"Bad credentials\"}"})"},
      {404, "Not Found", R"({"message":"Not Found"})",
       R"({"status":404,"body":"{\"message\":\"Not Found\"}"})"},
      {500, "Internal Server Error", "boom", R"({"status":500,"body":"boom"})"},
      {204, "No Content", "", R"({"status":204,"body":""})"},
  };
  for (const auto& c : cases) {
    LoopbackServer server([&](const ReceivedRequest&) {
      return ScriptedReply::of(c.status, c.reason, c.body,
                               {{"Content-Type", "application/json; charset=utf-8"}});
    });
    ReplyOutcome outcome =
        request({{"url", server.url("/s")}, {"method", "get"}, {"headers", json::object()}});
    EXPECT_EQ(outcome.kind, ReplyOutcome::Kind::Value) << c.status;
    EXPECT_EQ(outcome.payload, c.expected) << c.status;
  }
}

TEST(HttpBridge, TheBodyIsDecodedByTheResponseCharset) {
  struct Case {
    const char* what;
    const char* content_type;
    std::string bytes;
    std::string text;
  };
  // C3 opens a two-byte sequence, but ( can't continue it, so C3 alone turns into U+FFFD and the (
  // stays.
  const Case cases[] = {
      {"ISO-8859-1", "text/plain; charset=ISO-8859-1", "caf\xE9", "café"},
      {"invalid UTF-8 without a charset", "text/plain", "a\xC3(", "a\xEF\xBF\xBD("},
  };
  for (const auto& c : cases) {
    LoopbackServer server([&](const ReceivedRequest&) {
      return ScriptedReply::of(200, "OK", c.bytes, {{"Content-Type", c.content_type}});
    });
    ReplyOutcome outcome =
        request({{"url", server.url("/c")}, {"method", "GET"}, {"headers", json::object()}});
    // Compared as parsed JSON, so it doesn't matter how the reply escapes é or U+FFFD.
    EXPECT_EQ(json::parse(outcome.payload), (json{{"status", 200}, {"body", c.text}})) << c.what;
  }
}

// AAEC gives the bytes 00 01 02 and /w== gives FF. They are not valid UTF-8, so the body shows
// that nothing re-encodes them or stops at the NUL.
TEST(HttpBridge, BinaryUploadSendsTheDecodedBytesWithoutAContentType) {
  LoopbackServer server(ok_reply);
  EXPECT_EQ(binary_upload({{"url", server.url("/attachments")},
                           {"method", "POST"},
                           {"headers", {{"X-Atlassian-Token", "no-check"}}},
                           {"bodyBase64", "AAEC/w=="}})
                .payload,
            R"({"status":200,"body":"done"})");
  const ReceivedRequest got = server.requests().at(0);
  EXPECT_EQ(got.body, std::string("\x00\x01\x02\xFF", 4));
  EXPECT_FALSE(got.has_header("Content-Type"));
  EXPECT_EQ(got.header("X-Atlassian-Token"), "no-check");
}

// The boundary isn't known beforehand, so each case looks for a piece of the body.
TEST(HttpBridge, MultipartUploadPostsOneFilePart) {
  struct Case {
    const char* what;
    const char* base64;
    const char* mime_type;
    std::string part;
  };
  // Each piece ends in the line break and the -- that open the next boundary, which pins where the
  // file content stops: an empty file leaves nothing between the blank line and that break. The
  // third case shows that the type and the parameter name are lower-cased while the value UTF-8
  // keeps its case.
  const Case cases[] = {
      {"a file", "aGk=", "text/plain",
       "Content-Disposition: form-data; name=\"file\"; filename=\"notes.txt\"\r\n"
       "Content-Type: text/plain\r\n\r\nhi\r\n--"},
      {"an empty file", "", "image/png",
       "Content-Disposition: form-data; name=\"file\"; filename=\"notes.txt\"\r\n"
       "Content-Type: image/png\r\n\r\n\r\n--"},
      {"the media type in its canonical form", "aGk=", "Text/Plain; Charset=UTF-8",
       "Content-Type: text/plain; charset=UTF-8\r\n\r\nhi\r\n--"},
  };
  for (const auto& c : cases) {
    LoopbackServer server(ok_reply);
    EXPECT_EQ(multipart_upload({{"url", server.url("/upload")},
                                {"headers", {{"Authorization", "Bearer t"}}},
                                {"fieldName", "file"},
                                {"fileName", "notes.txt"},
                                {"mimeType", c.mime_type},
                                {"fileBase64", c.base64}})
                  .payload,
              R"({"status":200,"body":"done"})")
        << c.what;
    const ReceivedRequest got = server.requests().at(0);
    EXPECT_EQ(got.method, "POST") << c.what;
    EXPECT_EQ(got.header("Authorization"), "Bearer t") << c.what;
    EXPECT_TRUE(got.header("Content-Type").starts_with("multipart/form-data; boundary=")) << c.what;
    EXPECT_NE(got.body.find(c.part), std::string::npos) << c.what << "\n" << got.body;
  }
}

// Sends bad arguments to the three commands and compares the failure text. One server is shared by
// the cases, so its count of connections at the end covers them together.
TEST(HttpBridge, BadInputFailsBeforeAnyRequestIsMade) {
  LoopbackServer server(ok_reply);
  const std::string url = server.url("/x");
  const std::string bare = "127.0.0.1:" + std::to_string(server.port()) + "/x";
  struct Case {
    const char* what;
    const char* command;
    json args;
    std::string failure; // exact, or a prefix when it ends in "..."
  };
  const json none = json::object();
  // Some cases are wrong in two ways and fix which check comes first: GET is refused for an
  // upload, yet the base64 failure is reported, and "QQ" is reported before the empty media type.
  // A line break in a header value has to be refused, since 1\r\nX-B: 2 would go out as a second
  // header.
  const Case cases[] = {
      {"a header name with a space",
       "request",
       {{"url", url}, {"method", "GET"}, {"headers", {{"X Bad", "1"}}}},
       "Couldn't reach " + url + ": invalid HTTP header name \"X Bad\""},
      {"a header value with a line break",
       "request",
       {{"url", url}, {"method", "GET"}, {"headers", {{"X-A", "1\r\nX-B: 2"}}}},
       "Couldn't reach " + url + ": invalid HTTP header value for \"X-A\""},
      {"a URL without a scheme",
       "request",
       {{"url", bare}, {"method", "GET"}, {"headers", none}},
       "Couldn't reach " + bare + ": the URL has no scheme such as http://"},
      {"a scheme other than http(s)",
       "request",
       {{"url", "file:///etc/passwd"}, {"method", "GET"}, {"headers", none}},
       "Couldn't reach file:///etc/passwd: ..."},
      {"bad base64 is reported before a bad method",
       "binary",
       {{"url", url}, {"method", "GET"}, {"headers", none}, {"bodyBase64", "QQ==\n"}},
       "Invalid base64 payload: invalid byte 0x0A at offset 4"},
      {"bad base64 in a multipart upload",
       "multipart",
       {{"url", url},
        {"headers", none},
        {"fieldName", "file"},
        {"fileName", "a.txt"},
        {"mimeType", ""},
        {"fileBase64", "QQ"}},
       "Invalid base64 payload: invalid length 2: not a multiple of 4"},
      {"an empty media type",
       "multipart",
       {{"url", url},
        {"headers", none},
        {"fieldName", "file"},
        {"fileName", "a.txt"},
        {"mimeType", ""},
        {"fileBase64", "QQ=="}},
       "invalid media type \"\": the type is missing"},
      {"a media type without a subtype",
       "multipart",
       {{"url", url},
        {"headers", none},
        {"fieldName", "file"},
        {"fileName", "a.txt"},
        {"mimeType", "image"},
        {"fileBase64", "QQ=="}},
       R"(invalid media type "image": a "/" and a subtype must follow the type)"},
      {"a NUL in the field name",
       "multipart",
       {{"url", url},
        {"headers", none},
        {"fieldName", std::string("fi\0le", 5)},
        {"fileName", "a.txt"},
        {"mimeType", "text/plain"},
        {"fileBase64", "QQ=="}},
       "invalid args `fieldName` for command `native_multipart_upload`: the name contains a NUL "
       "character"},
      {"url missing",
       "request",
       {{"method", "GET"}, {"headers", none}},
       "invalid args `url` for command `native_http_request`: command native_http_request "
       "missing required key url"},
      {"headers missing",
       "request",
       {{"url", url}, {"method", "GET"}},
       "invalid args `headers` for command `native_http_request`: command native_http_request "
       "missing required key headers"},
      {"headers not an object",
       "request",
       {{"url", url}, {"method", "GET"}, {"headers", json::array({"a", "b"})}},
       "invalid args `headers` for command `native_http_request`: expected an object, got "
       "array"},
      {"a header value that is not a string",
       "request",
       {{"url", url}, {"method", "GET"}, {"headers", {{"X-N", 1}}}},
       "invalid args `headers` for command `native_http_request`: the value of X-N is number, "
       "not a string"},
      {"a body that is not a string",
       "request",
       {{"url", url}, {"method", "POST"}, {"headers", none}, {"body", 5}},
       "invalid args `body` for command `native_http_request`: [json.exception.type_error.302] "
       "type must be string, but is number"},
      {"a method that is not a string",
       "binary",
       {{"url", url}, {"method", nullptr}, {"headers", none}, {"bodyBase64", ""}},
       "invalid args `method` for command `native_binary_upload`: [json.exception.type_error.302] "
       "type must be string, but is null"},
      {"bodyBase64 missing",
       "binary",
       {{"url", url}, {"method", "PUT"}, {"headers", none}},
       "invalid args `bodyBase64` for command `native_binary_upload`: command "
       "native_binary_upload missing required key bodyBase64"},
  };
  for (const auto& c : cases) {
    std::string command = c.command;
    ReplyOutcome outcome = command == "request"  ? request(c.args)
                           : command == "binary" ? binary_upload(c.args)
                                                 : multipart_upload(c.args);
    std::string got = failure_of(outcome);
    // Cuts off the three dots. Something must still follow the prefix, so a failure without a
    // reason doesn't pass.
    if (c.failure.ends_with("...")) {
      std::string prefix = c.failure.substr(0, c.failure.size() - 3);
      EXPECT_TRUE(got.starts_with(prefix) && got.size() > prefix.size()) << c.what << ": " << got;
    } else {
      EXPECT_EQ(got, c.failure) << c.what;
    }
  }
  EXPECT_EQ(server.connections(), 0);
}

// Nothing listens on the port, so the connection fails and the URL lands in the failure text.
TEST(HttpBridge, UnreachableServerFailsWithTheUrlItsSecretsHidden) {
  const std::string base = "http://127.0.0.1:" + std::to_string(closed_port());
  std::string got =
      failure_of(request({{"url", base + "/1/cards?key=k-secret&token=t-secret&idList=7"},
                          {"method", "POST"},
                          {"headers", json::object()},
                          {"body", "{}"}}));
  // The values of key and token are replaced, the names and idList=7 stay, so the message still
  // tells which call failed.
  const std::string shown =
      "Couldn't reach " + base + "/1/cards?key=[redacted]&token=[redacted]&idList=7: ";
  EXPECT_TRUE(got.starts_with(shown)) << got;
  EXPECT_NE(got.find("Couldn't connect"), std::string::npos) << got;
  // Both values contain the word secret, so this one search also covers what the library adds to
  // the message.
  EXPECT_EQ(got.find("secret"), std::string::npos) << got;
}

// One limit spans the exchange up to the last byte. Before the head the failure names the URL,
// after it the text comes bare, and both must mention the time-out.
TEST(HttpBridge, TheTimeOutCoversTheHeadAndTheBody) {
  struct Case {
    const char* what;
    ScriptedReply reply;
    bool prefixed; // "Couldn't reach …" before a head, the bare text after it
  };
  // The second reply announces ten bytes and sends five at once, so the head is in and the body is
  // short when the 400 ms run out.
  const Case cases[] = {
      {"the head comes too late",
       ScriptedReply{}.then(1500ms, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"), true},
      {"the body is still coming",
       ScriptedReply{}
           .then(0ms, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello")
           .then(1500ms, "world"),
       false},
  };
  for (const auto& c : cases) {
    LoopbackServer server([&](const ReceivedRequest&) { return c.reply; });
    const std::string url = server.url("/slow");
    auto started = std::chrono::steady_clock::now();
    std::string got = failure_of(
        request({{"url", url}, {"method", "GET"}, {"headers", json::object()}}, k_short));
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(got.starts_with("Couldn't reach " + url + ": "), c.prefixed) << c.what << ": " << got;
    EXPECT_NE(got.find("timed out"), std::string::npos) << c.what << ": " << got;
    // Below the servers' 1500 ms, so the call must have ended by its own limit and not by the late
    // bytes.
    EXPECT_LT(took, 1400ms) << c.what;
  }
}

// Followed redirects don't show in the reply: /old answers 302, /new answers 404, and only the 404
// is replied.
TEST(HttpBridge, RedirectsAreFollowedAndTheFinalStatusIsReplied) {
  LoopbackServer server([](const ReceivedRequest& request) {
    if (request.target == "/old")
      return ScriptedReply::of(302, "Found", "", {{"Location", "/new"}});
    if (request.target == "/no-location")
      return ScriptedReply::of(302, "Found", "stay");
    if (request.target == "/not-modified")
      return ScriptedReply::of(304, "Not Modified", "", {{"Location", "/new"}});
    return ScriptedReply::of(404, "Not Found", "gone");
  });
  const auto get = [&](const char* path) {
    return request({{"url", server.url(path)}, {"method", "GET"}, {"headers", json::object()}})
        .payload;
  };
  EXPECT_EQ(get("/old"), R"({"status":404,"body":"gone"})");
  EXPECT_EQ(server.requests().size(), 2u);
  // Only a redirect status with a Location is followed.
  EXPECT_EQ(get("/no-location"), R"({"status":302,"body":"stay"})");
  EXPECT_EQ(get("/not-modified"), R"({"status":304,"body":""})");
  // Four: two for /old and its target, then one for each of the other paths.
  EXPECT_EQ(server.requests().size(), 4u);
}

// Every header the pages send with a credential in it, and two without.
const json k_sent_headers = {{"Authorization", "Bearer t-1"},
                             {"x-api-key", "sk-1"},
                             {"api-key", "az-1"},
                             {"x-goog-api-key", "g-1"},
                             {"Cookie", "session=1"},
                             {"X-Auth-Token", "t-2"},
                             {"X-Trello-KEY", "k-1"},
                             {"Accept", "application/json"},
                             {"Content-Type", "application/json"}};
// Must list exactly the names of k_sent_headers that carry a credential. A name that isn't sent
// would fail the cases that keep the secrets, and a credential left out here would go unchecked.
constexpr const char* k_secret_names[] = {"Authorization",  "x-api-key", "api-key",
                                          "x-goog-api-key", "Cookie",    "X-Auth-Token",
                                          "X-Trello-KEY"};

// Two servers stand for two origins, and each redirect is judged by what reaches the last server:
// path, method, body and headers. Secret headers go only to the origin the request was made for.
// Once a redirect has left it they stay dropped, even when the next hop leads back, as in /detour:
// first, other, first.
TEST(HttpBridge, ARedirectToAnotherOriginCarriesNoSecretHeaders) {
  // Filled once first exists, as the two servers name each other and one has to be declared before
  // the other. The handler holds a reference and reads it only when a request comes in.
  std::string first_url;
  LoopbackServer other([&](const ReceivedRequest& request) {
    if (request.target == "/bounce")
      return ScriptedReply::of(307, "Moved", "", {{"Location", first_url + "home"}});
    return ok_reply(request);
  });
  LoopbackServer first([&](const ReceivedRequest& request) {
    const std::string& target = request.target;
    // The prefix has ten characters and the rest is the status to send, so /to-other/307 answers
    // 307; /same/ works alike with six.
    if (target.starts_with("/to-other/"))
      return ScriptedReply::of(std::stoi(target.substr(10)), "Moved", "",
                               {{"Location", other.url("/landed")}});
    if (target.starts_with("/same/"))
      return ScriptedReply::of(std::stoi(target.substr(6)), "Moved", "", {{"Location", "/landed"}});
    // The same server and port under another host name. That makes it another origin, although the
    // request lands on first again.
    if (target == "/to-localhost")
      return ScriptedReply::of(
          307, "Moved", "",
          {{"Location", "http://localhost:" + std::to_string(first.port()) + "/landed"}});
    if (target == "/detour")
      return ScriptedReply::of(307, "Moved", "", {{"Location", other.url("/bounce")}});
    return ok_reply(request);
  });
  first_url = first.url();

  struct Case {
    const char* what;
    const char* method;
    const char* path;
    // The server the redirected request has to arrive at; its last request is the one examined.
    LoopbackServer* lands_on;
    const char* lands_at;
    bool keeps_secrets;
    const char* method_after; // how the redirected request is sent
    bool body_after;
  };
  // 307 and 308 repeat method and body. 301 and 302 turn a POST into a GET without a body, the 301
  // leaves a PUT alone, and 303 turns the PATCH into a GET as well. The 302 of a GET has no body
  // afterwards because it had none before.
  const Case cases[] = {
      {"307 elsewhere", "POST", "/to-other/307", &other, "/landed", false, "POST", true},
      {"308 elsewhere", "PUT", "/to-other/308", &other, "/landed", false, "PUT", true},
      {"301 elsewhere", "POST", "/to-other/301", &other, "/landed", false, "GET", false},
      {"302 elsewhere", "POST", "/to-other/302", &other, "/landed", false, "GET", false},
      {"303 elsewhere", "POST", "/to-other/303", &other, "/landed", false, "GET", false},
      {"303 of a PATCH", "PATCH", "/to-other/303", &other, "/landed", false, "GET", false},
      {"301 of a PUT", "PUT", "/to-other/301", &other, "/landed", false, "PUT", true},
      {"302 of a GET", "GET", "/to-other/302", &other, "/landed", false, "GET", false},
      {"another host name on the same port", "POST", "/to-localhost", &first, "/landed", false,
       "POST", true},
      {"back home after a detour", "POST", "/detour", &first, "/home", false, "POST", true},
      {"307 on the same origin", "POST", "/same/307", &first, "/landed", true, "POST", true},
      {"302 on the same origin", "POST", "/same/302", &first, "/landed", true, "GET", false},
  };
  for (const auto& c : cases) {
    // The servers live through the whole table, so without this count a redirect that wasn't
    // followed could be judged by an earlier case's request.
    const std::size_t before = c.lands_on->requests().size();
    json args = {{"url", first.url(c.path)}, {"method", c.method}, {"headers", k_sent_headers}};
    if (std::string_view(c.method) != "GET")
      args["body"] = R"({"x":1})";
    EXPECT_EQ(request(args).payload, R"({"status":200,"body":"done"})") << c.what;
    const auto landed = c.lands_on->requests();
    ASSERT_GT(landed.size(), before) << c.what;
    const ReceivedRequest& got = landed.back();
    EXPECT_EQ(got.target, c.lands_at) << c.what;
    EXPECT_EQ(got.method, c.method_after) << c.what;
    EXPECT_EQ(got.body, c.body_after ? R"({"x":1})" : "") << c.what;
    // A request turned into a GET loses its body's type with its body.
    const bool turned_into_get = !c.body_after && std::string_view(c.method) != "GET";
    EXPECT_EQ(got.header("Content-Type"), turned_into_get ? "" : "application/json") << c.what;
    EXPECT_EQ(got.header("Accept"), "application/json") << c.what;
    for (const char* name : k_secret_names)
      EXPECT_EQ(got.has_header(name), c.keeps_secrets) << c.what << ": " << name;
  }
  // The first server always had every secret.
  for (const auto& received : first.requests()) {
    // These two paths are reached by redirects only; the other paths are first hops and must have
    // the secrets.
    if (received.target != "/landed" && received.target != "/home") {
      for (const char* name : k_secret_names)
        EXPECT_TRUE(received.has_header(name)) << received.target << ": " << name;
    }
  }

  // A file part is sent again after a 307, without the secrets.
  const std::size_t uploads = other.requests().size();
  EXPECT_EQ(multipart_upload({{"url", first.url("/to-other/307")},
                              {"headers", {{"Authorization", "Basic cWE6dA=="}}},
                              {"fieldName", "file"},
                              {"fileName", "shot.png"},
                              {"mimeType", "image/png"},
                              {"fileBase64", "iVBORw=="}})
                .payload,
            R"({"status":200,"body":"done"})");
  ASSERT_EQ(other.requests().size(), uploads + 1);
  const ReceivedRequest upload = other.requests().back();
  EXPECT_EQ(upload.method, "POST");
  EXPECT_NE(upload.body.find("filename=\"shot.png\""), std::string::npos) << upload.body;
  // iVBORw== decodes to 89 50 4E 47, which is the byte 89 followed by PNG.
  EXPECT_NE(upload.body.find("\x89PNG"), std::string::npos) << upload.body;
  EXPECT_FALSE(upload.has_header("Authorization"));
}

// The limits count for the chain, not for a hop, and a failure names the URL that was asked for
// and not the one the chain had reached.
TEST(HttpBridge, TheRedirectLimitAndTheTimeOutCoverTheWholeChain) {
  LoopbackServer server([](const ReceivedRequest& request) {
    if (request.target.starts_with("/loop/")) {
      // Reads the number after /loop/ and redirects to the next one, so the chain never ends by
      // itself.
      const int hop = std::stoi(request.target.substr(6));
      return ScriptedReply::of(302, "Found", "",
                               {{"Location", "/loop/" + std::to_string(hop + 1)}});
    }
    if (request.target == "/to-file")
      return ScriptedReply::of(302, "Found", "", {{"Location", "file:///etc/passwd"}});
    // 250 ms here and 250 ms at /slow-end make 500 ms, past the 400 ms of k_short.
    if (request.target == "/slow-chain")
      return ScriptedReply{}.then(250ms, "HTTP/1.1 302 Found\r\nLocation: /slow-end\r\n"
                                         "Content-Length: 0\r\n\r\n");
    if (request.target == "/slow-end")
      return ScriptedReply{}.then(250ms, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    return ok_reply(request);
  });
  const std::string loop = server.url("/loop/0");
  EXPECT_EQ(failure_of(request({{"url", loop}, {"method", "GET"}, {"headers", json::object()}})),
            "Couldn't reach " + loop + ": Maximum (10) redirects followed");
  // /loop/0 and the ten redirects followed from it, up to /loop/10.
  EXPECT_EQ(server.requests().size(), 11u);
  // Only http and https are followed.
  const std::string to_file = server.url("/to-file");
  // Without this rule a server could point the bridge at a local file.
  EXPECT_EQ(failure_of(request({{"url", to_file}, {"method", "GET"}, {"headers", json::object()}})),
            "Couldn't reach " + to_file +
                ": Protocol \"file\" not supported or disabled in libcurl");

  // Each hop is within the time-out, the two together are not.
  const std::string slow = server.url("/slow-chain");
  const std::string got =
      failure_of(request({{"url", slow}, {"method", "GET"}, {"headers", json::object()}}, k_short));
  EXPECT_TRUE(got.starts_with("Couldn't reach " + slow + ": ")) << got;
  EXPECT_NE(got.find("timed out"), std::string::npos) << got;
}

// The server announces one byte more than the limit, 67108865, but sends only five. The failure
// therefore has to come from the announced length and not from counting what arrived.
TEST(HttpBridge, AResponseLargerThanTheLimitFailsWithItsSize) {
  // Has to equal the bridge's own limit, which the message gives as 64 MiB.
  constexpr std::size_t k_limit = 64 * 1024 * 1024;
  LoopbackServer server([&](const ReceivedRequest&) {
    return ScriptedReply{}.then(
        0ms, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(k_limit + 1) + "\r\n\r\nstart");
  });
  const std::string url = server.url("/1/search?key=k-secret&jql=x");
  EXPECT_EQ(failure_of(request({{"url", url}, {"method", "GET"}, {"headers", json::object()}})),
            "Couldn't read the response from " + server.url("/1/search?key=[redacted]&jql=x") +
                ": it is larger than 64 MiB");
}

TEST(HttpBridge, TheProxyOfTheEnvironmentIsUsed) {
  // The .invalid domain is reserved and never resolves, so the request can only succeed through
  // the proxy. The variable is lower-case because libcurl ignores HTTP_PROXY in capitals.
  LoopbackServer proxy(ok_reply);
  ::setenv("http_proxy", proxy.url().c_str(), 1);
  // The environment belongs to the whole process, so the variable is removed right after the call,
  // before a failed check can leave the test.
  ReplyOutcome outcome = request({{"url", "http://tracker.invalid/rest/api/3/myself"},
                                  {"method", "GET"},
                                  {"headers", json::object()}});
  ::unsetenv("http_proxy");
  EXPECT_EQ(outcome.payload, R"({"status":200,"body":"done"})");
  ASSERT_EQ(proxy.requests().size(), 1u);
  // A proxy gets the whole URL in the request line, not just the path.
  EXPECT_EQ(proxy.requests()[0].target, "http://tracker.invalid/rest/api/3/myself");
}

// Empty arguments are enough here: the failure over the missing url names the command, which shows
// that the table led to the right one without a request going out.
TEST(HttpBridge, EachBridgeCommandIsInTheDispatchTable) {
  for (const char* name : {"native_http_request", "native_binary_upload", "native_multipart_upload",
                           "ollama_get", "ollama_post"}) {
    ReplyOutcome outcome = test_support::run_command(
        [](shell::CommandCall call) {
          ASSERT_TRUE(tevarion::dispatch_command(std::move(call)).was_taken());
        },
        name, json::object());
    EXPECT_EQ(failure_of(outcome), std::string("invalid args `url` for command `") + name +
                                       "`: command " + name + " missing required key url");
  }
}

// The slow call is dispatched first and answered after 700 ms. Run one after the other, the calls
// would end as slow, fast; the expected order fast, slow needs them to overlap.
TEST(HttpBridge, CallsThroughTheDispatcherRunSideBySide) {
  LoopbackServer server([](const ReceivedRequest& request) {
    if (request.target == "/slow")
      return ScriptedReply{}.then(700ms, "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nslow");
    return ScriptedReply::of(200, "OK", "fast");
  });
  std::mutex mutex;
  std::vector<std::string> order;
  std::promise<void> both;
  // The two replies may come at the same time, hence the lock. The sink refers to locals of the
  // test, so the test has to wait for both replies before it ends.
  auto sink = [&](const ReplyOutcome& outcome) {
    std::lock_guard lock(mutex);
    order.push_back(json::parse(outcome.payload).value("body", outcome.payload));
    // Only the second reply sets the promise, which may be set once.
    if (order.size() == 2)
      both.set_value();
  };
  for (const char* path : {"/slow", "/fast"}) {
    json args = {{"url", server.url(path)}, {"method", "GET"}, {"headers", json::object()}};
    ASSERT_TRUE(
        tevarion::dispatch_command(test_support::app_call("native_http_request", args.dump(), sink))
            .was_taken());
  }
  ASSERT_EQ(both.get_future().wait_for(10s), std::future_status::ready);
  EXPECT_EQ(order, (std::vector<std::string>{"fast", "slow"}));
}

// Each byte string has one accepted spelling. Bytes outside the alphabet are reported before a
// wrong length: QQ==\n has five characters, yet the failure names the line break. Blanks and the
// URL-safe - and _ are refused as well.
TEST(Base64, DecodesOnlyStrictCanonicalText) {
  struct Case {
    const char* text;
    std::string bytes;   // when it decodes
    const char* failure; // otherwise
  };
  // Q is 010000, so QQ== gives 01000001, the letter A, and leaves four zero bits over. R is 010001
  // and leaves 0001, and in QUJ= the J, 001001, leaves 01; such bits would be lost, so the text is
  // refused.
  const Case cases[] = {
      {"QQ==", "A", nullptr},
      {"", "", nullptr},
      {"QUI=", "AB", nullptr},
      {"QUJD", "ABC", nullptr},
      {"+/+/", "\xFB\xFF\xBF", nullptr},
      {"QQ", "", "invalid length 2: not a multiple of 4"},
      {"QQ=", "", "invalid length 3: not a multiple of 4"},
      {"QR==", "", "non-zero unused bits in the last character at offset 1"},
      {"QUJ=", "", "non-zero unused bits in the last character at offset 2"},
      {"QQ==\n", "", "invalid byte 0x0A at offset 4"},
      {"QQ =", "", "invalid byte 0x20 at offset 2"},
      {"QQ-_", "", "invalid byte 0x2D at offset 2"},
      {"Q===", "", "invalid padding at offset 1"},
      {"QQ=A", "", "invalid padding at offset 2"},
      {"QQ==QQ==", "", "invalid padding at offset 2"},
  };
  for (const auto& c : cases) {
    auto decoded = tevarion::decode_base64(c.text);
    if (c.failure) {
      ASSERT_FALSE(decoded.ok()) << c.text;
      EXPECT_EQ(decoded.error().message, c.failure) << c.text;
      continue;
    }
    ASSERT_TRUE(decoded.ok()) << c.text << ": " << decoded.error().message;
    EXPECT_EQ(decoded.value(), c.bytes) << c.text;
  }
}

// The accepted text comes back in canonical form: outer blanks go, type and subtype are
// lower-cased, and one blank follows the semicolon. Quotes around a value stay.
TEST(MediaType, AcceptsTypeSubtypeAndParameters) {
  struct Case {
    const char* text;
    const char* canonical; // nullptr: refused
  };
  // The last case matters because a media type ends up in a header line of the upload, where a
  // line break would start another header.
  const Case cases[] = {
      {"image/png", "image/png"},
      {"Application/PDF", "application/pdf"},
      {" text/plain ; charset=\"utf-8\" ", "text/plain; charset=\"utf-8\""},
      {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
       "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"", nullptr},
      {"image", nullptr},
      {"image/", nullptr},
      {"/png", nullptr},
      {"image png", nullptr},
      {"image/png; charset", nullptr},
      {"image/png; q=\"open", nullptr},
      {"image/png\r\nX-Evil: 1", nullptr},
  };
  for (const auto& c : cases) {
    auto parsed = tevarion::parse_media_type(c.text);
    if (!c.canonical) {
      EXPECT_FALSE(parsed.ok()) << c.text;
      continue;
    }
    ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error().message;
    EXPECT_EQ(parsed.value(), c.canonical);
  }
}

} // namespace
