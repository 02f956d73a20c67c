// The local model bridge against real HTTP servers on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include "loopback_server.h"
#include "run_command.h"
#include "tevarion/ollama_proxy.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using shell::ReplyOutcome;
using test_support::failure_of;
using test_support::LoopbackServer;
using test_support::ReceivedRequest;
using test_support::ScriptedReply;
using tevarion::OllamaMethod;

// The time-out is a parameter so that tests can shorten it to 300 ms or stretch it to 60 s; 5 s
// bounds the ordinary calls.
ReplyOutcome get(const json& args, std::chrono::milliseconds timeout = 5s) {
  return test_support::run_command(
      [&](shell::CommandCall call) { tevarion::ollama_get_within(std::move(call), timeout); },
      "ollama_get", args);
}

// Same as get, but through the POST command, which also needs a body string in its arguments.
ReplyOutcome post(const json& args, std::chrono::milliseconds timeout = 5s) {
  return test_support::run_command(
      [&](shell::CommandCall call) { tevarion::ollama_post_within(std::move(call), timeout); },
      "ollama_post", args);
}

// The answer as the page sees it: the string for a value, the text for a failure.
std::string answer_of(const ReplyOutcome& outcome) {
  // The prefix is added here and is not part of the payload. It keeps a failure from passing for a
  // success with the same text.
  if (outcome.kind == ReplyOutcome::Kind::Failure)
    return "failed: " + outcome.payload;
  // Throws if the value is not a JSON string, so a success of another type fails the test.
  return json::parse(outcome.payload).get<std::string>();
}

TEST(OllamaBridge, TheStatusDecidesBetweenTheBodyAndAFailureText) {
  struct Case {
    const char* what;
    OllamaMethod method;
    int status;
    // What the server writes on its status line. It can differ from the phrase in expected, which
    // comes from the standard table: the 503 case sends "Busy" and expects "Service Unavailable".
    const char* reason;
    std::string body;
    std::string expected;
  };
  // A status from 200 to 299 returns the body, even an empty one. Beyond that the method decides:
  // GET reports just the status, as in "Ollama responded with 404 Not Found", while POST puts the
  // status in parentheses and appends the whole body.
  const Case cases[] = {
      {"200 with a body", OllamaMethod::Get, 200, "OK", R"({"models":[]})", R"({"models":[]})"},
      {"200 with an empty body", OllamaMethod::Get, 200, "OK", "", ""},
      {"204", OllamaMethod::Get, 204, "No Content", "", ""},
      {"299 is still success", OllamaMethod::Post, 299, "Odd", "fine", "fine"},
      {"300 is a failure", OllamaMethod::Get, 300, "Multiple Choices", "x",
       "failed: Ollama responded with 300 Multiple Choices"},
      {"a GET drops the body of a failure", OllamaMethod::Get, 404, "Not Found",
       R"({"error":"not found"})", "failed: Ollama responded with 404 Not Found"},
      {"a POST keeps the whole body", OllamaMethod::Post, 500, "Internal Server Error",
       R"({"error":"model 'llama3' not found, try pulling it first"})",
       R"(failed: Ollama request failed (500 Internal Server Error): {"error":"model 'llama3' not found, try pulling it first"})"},
      // The page reads Ollama's own status and body back out of this text.
      {"a POST's missing model keeps the 404 and Ollama's body", OllamaMethod::Post, 404,
       "Not Found", R"({"error":"model \"llama3.1\" not found, try pulling it first"})",
       R"(failed: Ollama request failed (404 Not Found): {"error":"model \"llama3.1\" not found, try pulling it first"})"},
      {"the standard phrase, not the server's", OllamaMethod::Get, 503, "Busy", "",
       "failed: Ollama responded with 503 Service Unavailable"},
      {"a code without a phrase", OllamaMethod::Post, 599, "Whatever", "e",
       "failed: Ollama request failed (599 <unknown status code>): e"},
  };
  for (const auto& c : cases) {
    // Each case has its own server, which ends with the loop pass, so the handler can refer to the
    // current case.
    LoopbackServer server([&](const ReceivedRequest&) {
      return ScriptedReply::of(c.status, c.reason, c.body, {{"Content-Type", "application/json"}});
    });
    // Only the POST carries a body argument; "{}" is a placeholder, as the scripted reply ignores
    // the request.
    ReplyOutcome outcome = c.method == OllamaMethod::Get
                               ? get({{"url", server.url("/api/tags")}})
                               : post({{"url", server.url("/api/chat")}, {"body", "{}"}});
    EXPECT_EQ(answer_of(outcome), c.expected) << c.what;
  }
}

// Calls ollama_reply directly, without a server. That way 199 can be tested, which an HTTP client
// would take for an interim response rather than the final one.
TEST(OllamaBridge, StatusClassesAtTheirEdges) {
  struct Case {
    std::uint16_t status;
    const char* failure; // nullptr: the body is the answer
  };
  const Case cases[] = {
      {199, "Ollama responded with 199 <unknown status code>"},
      {200, nullptr},
      {299, nullptr},
      {300, "Ollama responded with 300 Multiple Choices"},
  };
  for (const auto& c : cases) {
    auto reply = tevarion::ollama_reply(OllamaMethod::Get,
                                        tevarion::http::Response{c.status, "text/plain", "body"});
    if (!c.failure) {
      // value() is read next, so a failure has to end the test here.
      ASSERT_TRUE(reply.ok()) << c.status;
      EXPECT_EQ(reply.value(), "body");
      continue;
    }
    ASSERT_FALSE(reply.ok()) << c.status;
    // Compared without "failed: ", because this message has not gone through answer_of.
    EXPECT_EQ(reply.error().message, c.failure);
  }
}

TEST(OllamaBridge, PostSendsTheBodyAsJsonAndGetSendsNone) {
  // Both methods get the same reply, so what differs between them is found in the recorded
  // requests alone.
  LoopbackServer server([](const ReceivedRequest&) {
    return ScriptedReply::of(200, "OK", R"({"message":{"content":"hi"}})");
  });
  // The argument is a string that already holds JSON. It must reach the server byte for byte,
  // non-ASCII text included, and not as a quoted JSON string.
  const std::string body = R"({"model":"llama3","messages":[{"role":"user","content":"é ✓"}]})";
  EXPECT_EQ(answer_of(post({{"url", server.url("/api/chat")}, {"body", body}})),
            R"({"message":{"content":"hi"}})");
  EXPECT_EQ(answer_of(get({{"url", server.url("/api/tags")}})), R"({"message":{"content":"hi"}})");
  // Each helper returns only with its answer, so the POST is recorded first and the GET second.
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/api/chat");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  EXPECT_EQ(requests[0].body, body);
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_EQ(requests[1].target, "/api/tags");
  // With no body to describe, a GET must not announce a type.
  EXPECT_FALSE(requests[1].has_header("Content-Type"));
  EXPECT_EQ(requests[1].body, "");
}

TEST(OllamaBridge, TheReplyIsDecodedByItsCharset) {
  // One byte per letter in windows-1251. The same bytes are not valid UTF-8, so the expected word
  // appears only if the charset in the header is used.
  LoopbackServer server([](const ReceivedRequest&) {
    return ScriptedReply::of(200, "OK", "\xCF\xF0\xE8\xE2\xE5\xF2",
                             {{"Content-Type", "text/plain; charset=windows-1251"}});
  });
  EXPECT_EQ(answer_of(get({{"url", server.url("/api/tags")}})), "Привет");
}

TEST(OllamaBridge, EachCommandHasItsOwnTimeOutOverHeadAndBody) {
  // A head after 800 ms: too late for the short time-out, fine for the long one.
  LoopbackServer slow_head([](const ReceivedRequest&) {
    return ScriptedReply{}.then(800ms, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  });
  // 300 ms run out before the head comes at 800 ms, so no response exists yet and the text says
  // that Ollama could not be reached.
  std::string got = answer_of(get({{"url", slow_head.url("/api/tags")}}, 300ms));
  EXPECT_TRUE(got.starts_with("failed: Couldn't reach Ollama: ")) << got;
  EXPECT_NE(got.find("timed out"), std::string::npos) << got;
  // The same delay fits into 3 s, which shows that the limit follows the call and not the server.
  EXPECT_EQ(answer_of(post({{"url", slow_head.url("/api/chat")}, {"body", "{}"}}, 3s)), "ok");

  // The head arrives at once and promises 8 bytes: 5 come immediately, the other 3 after 1500 ms.
  // A time-out that stopped counting at the head would let this call succeed.
  LoopbackServer slow_body([](const ReceivedRequest&) {
    return ScriptedReply{}
        .then(0ms, "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n{\"a\":")
        .then(1500ms, "1}\n");
  });
  got = answer_of(post({{"url", slow_body.url("/api/chat")}, {"body", "{}"}}, 300ms));
  // The head did arrive, so the failure must not claim that Ollama was out of reach, yet it still
  // has to name the time-out.
  EXPECT_TRUE(got.starts_with("failed: ") && !got.starts_with("failed: Couldn't reach")) << got;
  EXPECT_NE(got.find("timed out"), std::string::npos) << got;
}

TEST(OllamaBridge, AnAnswerLargerThanTheLimitFailsWithItsSize) {
  // 67,108,864 bytes, the largest answer that is still within the limit.
  constexpr std::size_t k_limit = 64 * 1024 * 1024;
  const std::string mib(1024 * 1024, 'x');
  LoopbackServer server([&](const ReceivedRequest& request) {
    // Announces 67,108,865 bytes but sends one. The size failure can therefore come only from the
    // declared length; a reader that waited for the data would never see that many bytes.
    if (request.method == "GET")
      return ScriptedReply{}.then(
          0ms, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(k_limit + 1) + "\r\n\r\n{");
    // A streamed answer without a length, one byte past the limit.
    ScriptedReply reply;
    // Without a length the body ends when the connection closes, so the excess shows up only by
    // counting what arrives.
    reply.then(0ms, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
    // Sends 64 pieces of 1 MiB, exactly the limit; the single "x" after the loop goes over it.
    for (std::size_t sent = 0; sent < k_limit; sent += mib.size())
      reply.then(0ms, mib);
    return reply.then(0ms, "x");
  });
  const std::string tags = server.url("/api/tags");
  const std::string chat = server.url("/api/chat");
  // 64 MiB over loopback can take seconds on a loaded machine; the limit, not
  // the time-out, must end the call.
  EXPECT_EQ(answer_of(get({{"url", tags}}, 60s)),
            "failed: Couldn't read the response from " + tags + ": it is larger than 64 MiB");
  // The wording is the same as for the GET, although here the size was not known in advance.
  EXPECT_EQ(answer_of(post({{"url", chat}, {"body", "{}"}}, 60s)),
            "failed: Couldn't read the response from " + chat + ": it is larger than 64 MiB");
}

TEST(OllamaBridge, BadInputFailsBeforeAnyRequestIsMade) {
  // Would answer any request with 200, so a call that slipped through would show as a success and
  // as a connection.
  LoopbackServer server([](const ReceivedRequest&) { return ScriptedReply::of(200, "OK", ""); });
  const std::string bare = "127.0.0.1:" + std::to_string(server.port()) + "/api/tags";
  EXPECT_EQ(answer_of(get({{"url", bare}})),
            "failed: Couldn't reach Ollama: the URL has no scheme such as http://");
  EXPECT_EQ(answer_of(post({{"url", server.url("/api/chat")}})),
            "failed: invalid args `body` for command `ollama_post`: command ollama_post missing "
            "required key body");
  // A body of the wrong type is reported with the JSON library's own message, unlike a missing
  // key, which names the key.
  EXPECT_EQ(answer_of(post({{"url", server.url("/api/chat")}, {"body", json::object()}})),
            "failed: invalid args `body` for command `ollama_post`: "
            "[json.exception.type_error.302] type must be string, but is object");
  EXPECT_EQ(answer_of(get(json::object())),
            "failed: invalid args `url` for command `ollama_get`: command ollama_get missing "
            "required key url");
  // Covers all four calls above: none of them opened a connection, let alone sent a request.
  EXPECT_EQ(server.connections(), 0);
}

// The text is the number followed by the standard phrase. A code without one, such as 299, gets a
// fixed substitute even though it counts as success.
TEST(OllamaBridge, StatusTexts) {
  EXPECT_EQ(tevarion::status_text(404), "404 Not Found");
  EXPECT_EQ(tevarion::status_text(500), "500 Internal Server Error");
  EXPECT_EQ(tevarion::status_text(299), "299 <unknown status code>");
  EXPECT_EQ(tevarion::status_text(429), "429 Too Many Requests");
}

} // namespace
