// The whole sign-in against a loopback fake of Google's endpoints, with a
// test browser that follows the authorization URL the way the user's would.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "google_oauth_fake.h"
#include "http_probe.h"
#include "run_command.h"
#include "tevarion/google_auth.h"
#include "tevarion/host.h"

namespace {

using namespace std::chrono_literals;
using namespace tevarion::google_auth;
using shell::ReplyOutcome;
using test_support::failure_of;
using test_support::GoogleOAuthFake;
using test_support::HttpReply;
using test_support::ScriptedReply;
namespace stdfs = std::filesystem;

constexpr const char* k_client_id = "1234-abc.apps.googleusercontent.com";
constexpr const char* k_client_secret = "GOCSPX-test_Secret";
// Tests compare this with the command's answer as text, so the key order and the lack of spaces
// count.
constexpr const char* k_profile =
    R"({"name":"Ada Lovelace","given_name":"Ada","email":"ada@example.com",)"
    R"("picture":"https://lh3.example/a.png"})";

// Sets an environment variable for one scope and puts the earlier state back at its end. The
// environment belongs to the whole process, so create these before starting threads that read it.
class ScopedEnv {
public:
  // The old value is copied into a string first, because setenv may invalidate the pointer that
  // getenv returned.
  ScopedEnv(const char* name, const std::string& value) : m_name(name) {
    if (const char* old = std::getenv(name))
      m_old = old;
    ::setenv(name, value.c_str(), 1);
  }
  // A copy would restore the variable a second time, possibly after a later guard had set it.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    if (m_old)
      ::setenv(m_name, m_old->c_str(), 1);
    else
      ::unsetenv(m_name);
  }

private:
  // Only the pointer is kept, so the name must outlive the guard; the callers pass literals.
  const char* m_name;
  // Empty means the variable was not set, which differs from being set to an empty text: the
  // destructor then removes it.
  std::optional<std::string> m_old;
};

// What the user's browser does with the authorization URL: it asks Google,
// which sends it back to the app's redirect URI.
HttpReply follow(const std::string& url) {
  // The redirect is taken by hand, in two requests, so a reply without a Location header can be
  // returned as it is.
  HttpReply at_google = test_support::get_url(url);
  auto location = at_google.header("Location");
  if (!location)
    return at_google;
  return test_support::get_url(*location);
}

int redirect_port(const std::string& authorization_url) {
  std::smatch match;
  if (!std::regex_search(authorization_url, match, std::regex("redirect_uri=[^&]*%3A([0-9]+)&")))
    return 0;
  return std::stoi(match[1]);
}

// The limit turns a reply that never comes into an ordinary mismatch instead of a hung test. It
// has to stay longer than the timeouts given to the sign-in, which are 5 s at most here.
ReplyOutcome answer_of(std::future<ReplyOutcome>& answer) {
  if (answer.wait_for(20s) != std::future_status::ready)
    return {ReplyOutcome::Kind::Failure, "no answer in time"};
  return answer.get();
}

#ifdef TEVARION_TEST_HOOKS

// The command as the page calls it, with the test hooks pointing it at the
// fake and the opener's log standing in for the browser.
class SignInCommand : public ::testing::Test {
protected:
  // What one sign-in leaves behind: the command's answer, the URL it handed to the opener (empty
  // if none was logged in time) and the page the browser ended on.
  struct Run {
    ReplyOutcome outcome;
    std::string opened_url;
    HttpReply page;
  };

  // The command cannot finish until a browser has visited its redirect URI, so the two run side by
  // side: a thread waits for the logged URL and follows it while this thread runs the command.
  Run run(const GoogleOAuthFake& fake) {
    ScopedEnv base("TEVARION_TEST_GOOGLE_URL", fake.base_url());
    ScopedEnv id("TEVARION_TEST_GOOGLE_CLIENT_ID", k_client_id);
    ScopedEnv secret("TEVARION_TEST_GOOGLE_CLIENT_SECRET", k_client_secret);
    ScopedEnv log("TEVARION_TEST_OPENED_LOG", m_log.string());
    // A test may call run several times in one fixture, and a log left from the previous sign-in
    // would send the browser to an old URL.
    stdfs::remove(m_log);
    // Declared after the environment guards, so on an early exit the future is destroyed first.
    // Its destructor waits for the thread, which therefore ends before the variables are restored.
    auto browser = std::async(std::launch::async, [this] {
      std::string url = logged_url();
      return std::pair{url, url.empty() ? HttpReply{} : follow(url)};
    });
    // The argument is one the command does not use, and it must not disturb the sign-in.
    auto outcome =
        test_support::run_command(tevarion::google_sign_in, "google_sign_in", {{"ignored", true}});
    auto [url, page] = browser.get();
    return {std::move(outcome), std::move(url), std::move(page)};
  }

  void TearDown() override { stdfs::remove_all(m_folder); }

private:
  // Polls for up to 500 times 20 ms, about 10 s, since the log appears only once the command has
  // opened the URL. An empty result tells the caller not to follow anything.
  std::string logged_url() const {
    for (int i = 0; i < 500; ++i) {
      std::ifstream in(m_log);
      std::string line;
      if (std::getline(in, line) && in)
        return line;
      std::this_thread::sleep_for(20ms);
    }
    return "";
  }

  // mkdtemp writes the generated name over the X's in place, so it needs a mutable buffer and not
  // the path's own text.
  stdfs::path m_folder = [] {
    std::string pattern = (stdfs::temp_directory_path() / "google-sign-in-XXXXXX").string();
    return stdfs::path(::mkdtemp(pattern.data()));
  }();
  // Built from m_folder, so it must stay declared after it: members are initialised in declaration
  // order.
  stdfs::path m_log = m_folder / "opened.log";
};

TEST_F(SignInCommand, SignsInThroughTheBrowserAndAnswersTheProfile) {
  GoogleOAuthFake fake({});
  Run result = run(fake);
  // A success is rendered as "resolved: " plus the answer, so one comparison covers both the
  // outcome's kind and its text.
  ASSERT_EQ(failure_of(result.outcome), std::string("resolved: ") + k_profile);
  EXPECT_EQ(result.page.body, success_page());

  std::smatch url;
  // The whole URL must match, which pins the parameters and their order. The dots of the fake's
  // address are escaped so that they match literally. The captures are the port and the challenge,
  // which the token request is checked against, and the state.
  ASSERT_TRUE(std::regex_match(
      result.opened_url, url,
      std::regex(std::regex_replace(fake.base_url(), std::regex("[.]"), "\\.") +
                 "/o/oauth2/v2/auth\\?client_id=1234-abc\\.apps\\.googleusercontent\\.com"
                 "&redirect_uri=http%3A%2F%2F127\\.0\\.0\\.1%3A([0-9]+)&response_type=code"
                 "&scope=openid%20email%20profile&code_challenge=([A-Za-z0-9_-]{43})"
                 "&code_challenge_method=S256&state=([A-Za-z0-9_-]{22})&access_type=online")))
      << result.opened_url;
  const std::string port = url[1];
  const std::string challenge = url[2];

  auto token_requests = fake.requests_to("/token");
  ASSERT_EQ(token_requests.size(), 1u);
  EXPECT_EQ(token_requests[0].method, "POST");
  EXPECT_EQ(token_requests[0].header("Content-Type"), "application/x-www-form-urlencoded");
  std::smatch form;
  // The port from the URL is spliced into the pattern, so the token request has to repeat the same
  // redirect URI. The code arrives as "4/0AeaYSH-code" and its slash is encoded again as %2F.
  ASSERT_TRUE(std::regex_match(
      token_requests[0].body, form,
      std::regex("code=4%2F0AeaYSH-code&client_id=1234-abc\\.apps\\.googleusercontent\\.com"
                 "&client_secret=GOCSPX-test_Secret&redirect_uri=http%3A%2F%2F127\\.0\\.0\\.1%3A" +
                 port + "&grant_type=authorization_code&code_verifier=([A-Za-z0-9_-]{86})")))
      << token_requests[0].body;
  // This ties the two requests together: the verifier sent with the code must hash to the
  // challenge sent earlier through the browser.
  EXPECT_EQ(code_challenge(form[1].str()), challenge);

  auto profile_requests = fake.requests_to("/oauth2/v3/userinfo");
  ASSERT_EQ(profile_requests.size(), 1u);
  EXPECT_EQ(profile_requests[0].method, "GET");
  EXPECT_EQ(profile_requests[0].header("Authorization"), "Bearer ya29.a0-token");
  // The listener for the redirect must be gone once the answer is in.
  EXPECT_FALSE(test_support::port_accepts(std::stoi(port)));
}

TEST_F(SignInCommand, EachFailureHasItsText) {
  struct Case {
    const char* what;
    GoogleOAuthFake::Script script;
    std::string expected;
    // Shows how far the sign-in got: 0 when it ends at the redirect, 1 when the code was sent,
    // including the cases that fail later at the profile.
    std::size_t token_requests;
  };
  // Each case starts from the default script, which signs in successfully, and changes one reply,
  // so a failure has a single cause.
  auto with = [](auto change) {
    GoogleOAuthFake::Script script;
    change(script);
    return script;
  };
  const std::string google_error =
      "{\n  \"error\": \"invalid_grant\",\n  \"error_description\": \"Bad Request\"\n}";
  // Refusals by the token endpoint are quoted in full, but a refused profile is not. The column in
  // the trailing text case counts from 1: {"email":"a@x"} takes 15 characters and the blank is the
  // 16th, so "extra" starts at 17. The last case succeeds, with the e-mail standing in for both
  // names.
  const Case cases[] = {
      {"the user refused",
       with([](auto& s) { s.redirect_query = "error=access_denied&state={state}"; }),
       "access_denied", 0},
      {"the token endpoint refused", with([&](auto& s) {
         s.token = ScriptedReply::of(400, "Bad Request", google_error,
                                     {{"Content-Type", "application/json; charset=utf-8"}});
       }),
       "Google rejected the sign-in request: " + google_error, 1},
      {"a refusal in the charset it names", with([](auto& s) {
         // The byte E9 is é in the named charset and must come out as the UTF-8 pair C3 A9.
         s.token = ScriptedReply::of(401, "Unauthorized", "caf\xE9",
                                     {{"Content-Type", "text/plain; charset=iso-8859-1"}});
       }),
       "Google rejected the sign-in request: caf\xC3\xA9", 1},
      {"a token reply without the token", with([](auto& s) {
         s.token = ScriptedReply::of(200, "OK", R"({"token_type":"Bearer","expires_in":3599})");
       }),
       "Couldn't parse Google's token response: missing field access_token", 1},
      {"the profile refused", with([](auto& s) {
         s.userinfo = ScriptedReply::of(401, "Unauthorized", R"({"error":"x"})");
       }),
       "Couldn't fetch your Google profile.", 1},
      {"a profile that is not JSON",
       with([](auto& s) { s.userinfo = ScriptedReply::of(200, "OK", R"({"email":"a@x"} extra)"); }),
       "Couldn't parse your Google profile: trailing characters at line 1, column 17", 1},
      {"a profile without e-mail",
       with([](auto& s) { s.userinfo = ScriptedReply::of(200, "OK", R"({"name":"Ada"})"); }),
       "Google didn't return an email address.", 1},
      {"a profile with the e-mail alone",
       with([](auto& s) { s.userinfo = ScriptedReply::of(200, "OK", R"({"email":"a@x"})"); }),
       R"(resolved: {"name":"a@x","given_name":"a@x","email":"a@x","picture":null})", 1},
  };
  for (const auto& c : cases) {
    // A new fake for each case starts the request counts at zero again.
    GoogleOAuthFake fake(c.script);
    Run result = run(fake);
    EXPECT_EQ(failure_of(result.outcome), c.expected) << c.what;
    EXPECT_EQ(fake.requests_to("/token").size(), c.token_requests) << c.what;
  }
}

#endif

TEST(SignInConfiguration, WithoutAClientIdTheCommandSaysSo) {
#ifdef TEVARION_TEST_HOOKS
  ScopedEnv id("TEVARION_TEST_GOOGLE_CLIENT_ID", "");
#else
  // Without the hooks the test cannot take the client id away, so it runs only when the settings
  // hold none.
  if (!sign_in_settings().client_id.empty())
    GTEST_SKIP() << "this build carries a Google client";
#endif
  // The call carries the reply and the future receives it. Dispatching merely reports that the
  // command was recognised; the text has to be awaited separately.
  auto [call, answer] = test_support::awaited_app_call("google_sign_in", R"({"x":1})");
  EXPECT_TRUE(tevarion::dispatch_command(std::move(call)).was_taken());
  EXPECT_EQ(failure_of(answer_of(answer)), k_not_configured_text);
}

TEST(SignInConfiguration, GooglesEndpointsAreFixedHttpsAddresses) {
#ifdef TEVARION_TEST_HOOKS
  ::unsetenv("TEVARION_TEST_GOOGLE_URL");
#endif
  SignInSettings settings = sign_in_settings();
  EXPECT_EQ(settings.authorization_endpoint, "https://accounts.google.com/o/oauth2/v2/auth");
  EXPECT_EQ(settings.token_endpoint, "https://oauth2.googleapis.com/token");
  EXPECT_EQ(settings.userinfo_endpoint, "https://www.googleapis.com/oauth2/v3/userinfo");
}

// The sign-in with settings of the test's choosing: its own browser, short
// waits, endpoints that fail.
class SignInSteps : public ::testing::Test {
protected:
  // The opener captures this fixture, so the fixture must outlive any sign-in that uses these
  // settings. Callers shorten a timeout or replace an endpoint before passing them on.
  SignInSettings settings_for(const GoogleOAuthFake& fake) {
    return {.client_id = k_client_id,
            .client_secret = k_client_secret,
            .authorization_endpoint = fake.base_url() + "/o/oauth2/v2/auth",
            .token_endpoint = fake.base_url() + "/token",
            .userinfo_endpoint = fake.base_url() + "/oauth2/v3/userinfo",
            .open_browser = [this](const std::string& url) { return open(url); },
            .redirect_timeout = 5s,
            .request_timeout = 5s};
  }

  ReplyOutcome sign_in(SignInSettings settings) {
    auto [call, answer] = test_support::awaited_app_call("google_sign_in", "{}");
    google_sign_in_with(std::move(settings), std::move(call.reply));
    return answer_of(answer);
  }

  // The URL is recorded before the browser's behaviour is chosen, so a test can read the port even
  // when opening fails. Following runs on its own thread, letting the sign-in carry on and serve
  // the redirect. The future has to be kept: a discarded one from std::async would block right
  // here until the visit ended.
  shell::Result<void> open(const std::string& url) {
    std::lock_guard lock(m_mutex);
    m_opened.push_back(url);
    if (m_browser == Browser::Fails)
      return shell::make_error("no application handles https");
    if (m_browser == Browser::Follows)
      m_visits.push_back(std::async(std::launch::async, follow, url));
    return {};
  }

  // Returns a copy made under the lock, because sign-ins on other threads may still be adding to
  // the list.
  std::vector<std::string> opened() {
    std::lock_guard lock(m_mutex);
    return m_opened;
  }
  // Waits for the visit to finish. Each index can be asked for once, since get empties the future.
  HttpReply visit(std::size_t index) { return m_visits.at(index).get(); }

  enum class Browser : std::uint8_t { Follows, Ignored, Fails };
  Browser m_browser = Browser::Follows;

private:
  std::mutex m_mutex;
  std::vector<std::string> m_opened;
  std::vector<std::future<HttpReply>> m_visits;
};

TEST_F(SignInSteps, AForeignStateSendsNoTokenRequest) {
  // The code is the usual one and only the state is wrong, so the state check alone must stop the
  // exchange.
  GoogleOAuthFake fake({.redirect_query = "state=an-earlier-sign-in&code=4%2F0AeaYSH-code"});
  auto settings = settings_for(fake);
  settings.redirect_timeout = 1s;
  EXPECT_EQ(failure_of(sign_in(std::move(settings))), "Sign-in state mismatch — please try again.");
  EXPECT_EQ(visit(0).body, failure_page());
  EXPECT_TRUE(fake.requests_to("/token").empty());
}

TEST_F(SignInSteps, ABrowserNeverBackTimesOutAndFreesThePort) {
  GoogleOAuthFake fake({});
  m_browser = Browser::Ignored;
  auto settings = settings_for(fake);
  settings.redirect_timeout = 300ms;
  EXPECT_EQ(failure_of(sign_in(std::move(settings))), "Sign-in timed out waiting for the browser.");
  ASSERT_EQ(opened().size(), 1u);
  // The port is known only from the opened URL; checking it for zero first keeps a failed match
  // from passing as a closed port.
  int port = redirect_port(opened()[0]);
  ASSERT_NE(port, 0);
  EXPECT_FALSE(test_support::port_accepts(port));
}

TEST_F(SignInSteps, ABrowserThatCannotOpenEndsTheSignIn) {
  GoogleOAuthFake fake({});
  m_browser = Browser::Fails;
  EXPECT_EQ(failure_of(sign_in(settings_for(fake))),
            "Couldn't open the browser: no application handles https");
  int port = redirect_port(opened().at(0));
  ASSERT_NE(port, 0);
  EXPECT_FALSE(test_support::port_accepts(port));
}

TEST_F(SignInSteps, UnreachableEndpointsKeepTheSecretsOutOfTheText) {
  // Nothing listens there once the probe is gone.
  int closed_port = [] {
    test_support::LoopbackServer probe(
        [](const test_support::ReceivedRequest&) { return ScriptedReply::of(200, "OK", ""); });
    return probe.port();
  }();
  const std::string nowhere = "http://127.0.0.1:" + std::to_string(closed_port);
  // One endpoint at a time is made unreachable while the other stays on the fake. A failing token
  // request carries the code, client secret and verifier; a failing profile request carries the
  // access token.
  for (bool token_fails : {true, false}) {
    GoogleOAuthFake fake({});
    auto settings = settings_for(fake);
    (token_fails ? settings.token_endpoint : settings.userinfo_endpoint) = nowhere + "/x";
    std::string text = failure_of(sign_in(std::move(settings)));
    EXPECT_TRUE(text.starts_with(token_fails ? "Couldn't reach Google's token endpoint: "
                                             : "Couldn't fetch your Google profile: "))
        << text;
    // Just the middle of the code is searched for, so it is found whether the slash before it is
    // encoded or not.
    for (const char* secret : {"0AeaYSH", "ya29", k_client_secret, "code_verifier"})
      EXPECT_EQ(text.find(secret), std::string::npos) << text;
  }
}

TEST_F(SignInSteps, AStalledTokenEndpointIsGivenUpOn) {
  // The scripted pause of 2 s outlasts the 300 ms allowed for a request, so the client has to give
  // up first.
  GoogleOAuthFake fake({.token = ScriptedReply{}.then(2s, "HTTP/1.1 200 OK\r\n")});
  auto settings = settings_for(fake);
  settings.request_timeout = 300ms;
  std::string text = failure_of(sign_in(std::move(settings)));
  EXPECT_TRUE(text.starts_with("Couldn't reach Google's token endpoint: ")) << text;
  EXPECT_NE(text.find("timed out"), std::string::npos) << text;
}

TEST_F(SignInSteps, TwoSignInsAtOnceKeepToThemselves) {
  GoogleOAuthFake fake({});
  // Both threads share the fixture and the fake, so each sign-in must keep its own listener, state
  // and verifier. A mix-up would show as a mismatch or as two equal requests.
  auto first = std::async(std::launch::async, [&] { return sign_in(settings_for(fake)); });
  auto second = std::async(std::launch::async, [&] { return sign_in(settings_for(fake)); });
  EXPECT_EQ(failure_of(first.get()), std::string("resolved: ") + k_profile);
  EXPECT_EQ(failure_of(second.get()), std::string("resolved: ") + k_profile);
  auto urls = opened();
  ASSERT_EQ(urls.size(), 2u);
  EXPECT_NE(redirect_port(urls[0]), redirect_port(urls[1]));
  auto tokens = fake.requests_to("/token");
  ASSERT_EQ(tokens.size(), 2u);
  // The bodies carry the redirect port and the verifier, so equal ones would mean shared values.
  EXPECT_NE(tokens[0].body, tokens[1].body);
}

} // namespace
