// The redirect listener with real sockets on 127.0.0.1, and the reading of
// the redirect's query.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "http_probe.h"
#include "tevarion/google_auth.h"

namespace {

using namespace std::chrono_literals;
using namespace tevarion::google_auth;
using test_support::HttpReply;
using test_support::ProbeConnection;

// The state that every wait in these tests expects. It holds only letters, digits, - and _, so it
// can be pasted into a query without percent-encoding.
constexpr std::string_view k_state = "Zq3bLw0_9kX-Ppm4vT1aSA";

// Names and values are split at the first =, so code=C=D gives C=D, and both are percent-decoded.
// A + stays a +, a broken escape such as %zz stays as text, and the last of two equal names wins.
// A pair whose decoded name or value is not UTF-8 is left out whole: code=%FF&state=S gives only
// state. An empty piece still counts as a pair, so an empty query gives one empty name.
TEST(QueryPairs, DecodeAsTheRedirectIsRead) {
  using Map = std::map<std::string, std::string>;
  struct Case {
    const char* query;
    Map expected;
  };
  const Case cases[] = {
      {"state=S&code=C&scope=email", {{"state", "S"}, {"code", "C"}, {"scope", "email"}}},
      {"", {{"", ""}}},
      {"code=A&", {{"code", "A"}, {"", ""}}},
      {"code=4%2F0Ae%2f", {{"code", "4/0Ae/"}}},
      {"code=a+b", {{"code", "a+b"}}},
      {"code=%zz1&x=%4", {{"code", "%zz1"}, {"x", "%4"}}},
      {"code=%", {{"code", "%"}}},
      {"code=A&code=B", {{"code", "B"}}},
      {"code=C=D", {{"code", "C=D"}}},
      {"flag", {{"flag", ""}}},
      {"c%6Fde=x", {{"code", "x"}}},
      {"code=%FF&state=S", {{"state", "S"}}},
      {"%C3%28=x&n=%C3%A9", {{"n", "\xC3\xA9"}}},
      {"code=%ED%A0%80", {}}, // a surrogate is not UTF-8
      {"q=a?b", {{"q", "a?b"}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parse_query_pairs(c.query), c.expected) << c.query;
}

// A verdict needs the path / and the right state before the query's code and error count. With
// both present the code wins; with neither, or with a code that is not UTF-8, the sign-in fails
// with a fixed text. The mismatch flag is for a request to / that carries a code or an error
// without the right state; a bare / or another path leaves it unset.
TEST(RedirectVerdict, OnlyThisSignInsRedirectDecides) {
  using Kind = RedirectVerdict::Kind;
  const std::string s(k_state);
  struct Case {
    std::string target;
    Kind kind;
    std::string value;
    bool mismatch = false;
  };
  // In s + "?" the question mark is part of the state's value, since only the first one starts the
  // query, so the state no longer matches.
  const Case cases[] = {
      {"/?state=" + s + "&code=C&scope=email", Kind::Code, "C"},
      {"/?code=4%2F0A&state=" + s, Kind::Code, "4/0A"},
      {"/?code=A&code=B&state=" + s, Kind::Code, "B"},
      {"/?code=C=D&state=" + s, Kind::Code, "C=D"},
      {"/?code=C&error=access_denied&state=" + s, Kind::Code, "C"},
      {"/?error=access_denied&state=" + s, Kind::Failure, "access_denied"},
      {"/?state=" + s, Kind::Failure, "Google didn't return an authorization code."},
      {"/?state=" + s + "&code=%FF", Kind::Failure, "Google didn't return an authorization code."},
      {"/?state=" + s + "?&code=C", Kind::Ignored, "", true},
      {"/?state=" + s.substr(1) + "&code=C", Kind::Ignored, "", true},
      {"/?code=C", Kind::Ignored, "", true},
      {"/?error=access_denied", Kind::Ignored, "", true},
      {"/", Kind::Ignored, ""},
      {"/favicon.ico", Kind::Ignored, ""},
      {"/other?state=" + s + "&code=C", Kind::Ignored, ""},
  };
  for (const auto& c : cases) {
    auto verdict = judge_redirect(c.target, k_state);
    EXPECT_EQ(verdict.kind, c.kind) << c.target;
    EXPECT_EQ(verdict.value, c.value) << c.target;
    EXPECT_EQ(verdict.state_mismatch, c.mismatch) << c.target;
  }
}

TEST(AnswerPages, AreTheFixedDocuments) {
  EXPECT_EQ(success_page().size(), 176u);
  EXPECT_EQ(failure_page().size(), 172u);
  EXPECT_EQ(success_page(),
            R"(<html><body style="font-family:sans-serif;text-align:center;margin-top:15%;">)"
            "<h2>Signed in to Tevarion</h2><p>You can close this window and return to the app.</p>"
            "</body></html>");
}

// A listener with its wait running on a thread of its own.
struct Waiting {
  // Starts the listener on the calling thread, so the port is known once the constructor returns,
  // and hands it to a second thread that waits. A failed start throws, as GoogleTest's fatal
  // assertions can't be used in a constructor.
  explicit Waiting(std::chrono::milliseconds timeout = 10s) {
    auto started = RedirectListener::start();
    if (!started.ok())
      throw std::runtime_error(started.error().message);
    // Must be read before the capture below moves the listener away.
    port = started.value()->port();
    outcome =
        std::async(std::launch::async, [listener = std::move(started).value(), timeout]() mutable {
          // Moving the captured listener out needs the mutable lambda. Code and error become one
          // string, so a test can compare either with a single check.
          auto code = wait_for_redirect(std::move(listener), k_state, timeout);
          return code.ok() ? "code " + code.value() : "failed: " + code.error().message;
        });
  }
  // Can give the outcome once only, as get() empties the future. The time limit turns a hang into
  // a failed comparison with a readable text.
  std::string result(std::chrono::seconds wait = 10s) {
    if (outcome.wait_for(wait) != std::future_status::ready)
      return "still waiting";
    return outcome.get();
  }
  [[nodiscard]] bool still_waiting() const {
    return outcome.wait_for(100ms) != std::future_status::ready;
  }

  int port = 0;
  // Comes from std::async, so its destructor blocks until the waiting thread has returned, even
  // when a test leaves early.
  std::future<std::string> outcome;
};

// The code is percent-encoded here, so the tests expect 4/0AeaY-c back. The state goes in
// unencoded and must hold no reserved characters.
std::string redirect_target(std::string_view state = k_state) {
  return "/?state=" + std::string(state) + "&code=4%2F0AeaY-c&scope=email%20openid";
}

void expect_page(const HttpReply& reply, std::string_view page) {
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.header("Content-Type"), "text/html");
  EXPECT_EQ(reply.header("Content-Length"), std::to_string(page.size()));
  EXPECT_TRUE(reply.header("Date").has_value());
  EXPECT_EQ(reply.body, page);
}

TEST(RedirectListener, TheRightRedirectGivesTheCodeAndClosesThePort) {
  Waiting waiting;
  expect_page(test_support::get(waiting.port, redirect_target()), success_page());
  EXPECT_EQ(waiting.result(), "code 4/0AeaY-c");
  EXPECT_FALSE(test_support::port_accepts(waiting.port));
}

TEST(RedirectListener, ARedirectBeforeTheWaitBeganIsTaken) {
  auto listener = RedirectListener::start();
  ASSERT_TRUE(listener.ok());
  int port = listener.value()->port();
  // The request needs its own thread: get() blocks until it is answered, and the answer comes only
  // once the wait runs.
  auto reply =
      std::async(std::launch::async, [port] { return test_support::get(port, redirect_target()); });
  // Gives the client time to connect and send before the wait starts.
  std::this_thread::sleep_for(200ms);
  auto code = wait_for_redirect(std::move(listener).value(), k_state, 5s);
  EXPECT_EQ(code.ok() ? code.value() : code.error().message, "4/0AeaY-c");
  expect_page(reply.get(), success_page());
}

TEST(RedirectListener, ForeignRequestsGetTheFailurePageAndTheWaitGoesOn) {
  Waiting waiting;
  // The last target has the right state and code but the path /elsewhere; substr(1) drops the
  // slash of redirect_target().
  for (const std::string& target :
       {std::string("/favicon.ico"), std::string("/"), redirect_target("wrong-state"),
        std::string("/?code=C"), std::string("/?error=access_denied"),
        "/elsewhere" + redirect_target().substr(1)}) {
    expect_page(test_support::get(waiting.port, target), failure_page());
    EXPECT_TRUE(waiting.still_waiting()) << target;
  }
  // Not HTTP at all: the connection is dropped.
  ProbeConnection junk(waiting.port);
  ASSERT_TRUE(junk.send("hello\r\n\r\n"));
  EXPECT_EQ(junk.read_all(), "");
  expect_page(test_support::get(waiting.port, redirect_target()), success_page());
  EXPECT_EQ(waiting.result(), "code 4/0AeaY-c");
}

TEST(RedirectListener, GooglesRefusalEndsTheWaitWithItsErrorCode) {
  struct Case {
    std::string target;
    std::string expected;
  };
  const Case cases[] = {
      {"/?error=access_denied&state=" + std::string(k_state), "failed: access_denied"},
      {"/?state=" + std::string(k_state), "failed: Google didn't return an authorization code."},
  };
  for (const auto& c : cases) {
    // Each case needs a new listener, because a request with the right state ends the wait even
    // when it brings no code.
    Waiting waiting;
    expect_page(test_support::get(waiting.port, c.target), failure_page());
    EXPECT_EQ(waiting.result(), c.expected);
  }
}

// The two blocks end by the same time-out but with different texts: a wrong state seen during the
// wait changes the message from timed out to state mismatch.
TEST(RedirectListener, TimeOutWithoutARequestOrAfterAForeignState) {
  {
    Waiting waiting(300ms);
    ProbeConnection idle(waiting.port); // opened, never sends a request
    EXPECT_EQ(waiting.result(), "failed: Sign-in timed out waiting for the browser.");
    EXPECT_EQ(idle.read_all(2s), ""); // no page, just closed
    EXPECT_FALSE(test_support::port_accepts(waiting.port));
  }
  {
    Waiting waiting(500ms);
    expect_page(test_support::get(waiting.port, redirect_target("an-earlier-sign-in")),
                failure_page());
    EXPECT_EQ(waiting.result(), "failed: Sign-in state mismatch — please try again.");
  }
}

TEST(RedirectListener, ASlowClientDoesNotHoldUpTheRedirect) {
  Waiting waiting;
  ProbeConnection silent(waiting.port);
  ProbeConnection slow(waiting.port);
  ASSERT_TRUE(slow.send("GET /?state="));
  ProbeConnection oversized(waiting.port);
  ASSERT_TRUE(oversized.send("GET /?x=" + std::string(20000, 'a')));
  EXPECT_TRUE(oversized.closed_by_server(5s));
  expect_page(test_support::get(waiting.port, redirect_target()), success_page());
  EXPECT_EQ(waiting.result(), "code 4/0AeaY-c");
  // The others were never answered, and go with the listener.
  EXPECT_EQ(slow.read_all(2s), "");
  EXPECT_EQ(silent.read_all(2s), "");
}

TEST(RedirectListener, IdleConnectionsMakeWayForTheRedirect) {
  Waiting waiting;
  // More idle connections than the listener holds at once.
  std::vector<std::unique_ptr<ProbeConnection>> idle;
  for (int i = 0; i < 40; ++i)
    idle.push_back(std::make_unique<ProbeConnection>(waiting.port));
  // The oldest went first, long before its own time ran out.
  EXPECT_TRUE(idle.front()->closed_by_server(5s));
  expect_page(test_support::get(waiting.port, redirect_target()), success_page());
  EXPECT_EQ(waiting.result(), "code 4/0AeaY-c");
}

TEST(RedirectListener, ASecondRequestFindsTheListenerGone) {
  Waiting waiting;
  // Opened before the redirect is sent, so this connection already exists when the listener goes
  // away.
  ProbeConnection second(waiting.port);
  expect_page(test_support::get(waiting.port, redirect_target()), success_page());
  EXPECT_EQ(waiting.result(), "code 4/0AeaY-c");
  // Connected before the first was answered: closed unanswered.
  (void)second.send(test_support::get_request(
      redirect_target(), waiting.port)); // may already fail: the server is gone
  EXPECT_EQ(second.read_all(2s), "");
  // No HTTP reply has the status 0, so this holds only when nothing answered.
  EXPECT_EQ(test_support::get(waiting.port, redirect_target()).status, 0);
}

} // namespace
