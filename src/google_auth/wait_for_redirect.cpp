/*
 * Waits for the browser to come back from a Google sign-in and turns its request into an
 * authorization code or an error. wait_for_redirect takes requests from the listener one at a time
 * and lets judge_redirect rate them: Ignored keeps the loop going, while Code and Failure answer
 * the browser, close the listener and end the wait. The query is split and percent-decoded by
 * parse_query_pairs, and the state is compared before a code or error is believed.
 */
#include "shell_support/openssl.h"
#include "shell_support/text.h"

#include "tevarion/google_auth.h"

namespace tevarion::google_auth {

namespace {

constexpr std::string_view k_timed_out_text = "Sign-in timed out waiting for the browser.";
constexpr std::string_view k_state_mismatch_text = "Sign-in state mismatch — please try again.";
constexpr std::string_view k_no_code_text = "Google didn't return an authorization code.";

constexpr std::string_view k_success_page =
    "<html><body style=\"font-family:sans-serif;text-align:center;margin-top:15%;\">"
    "<h2>Signed in to Tevarion</h2><p>You can close this window and return to the app.</p>"
    "</body></html>";
constexpr std::string_view k_failure_page =
    "<html><body style=\"font-family:sans-serif;text-align:center;margin-top:15%;\">"
    "<h2>Sign-in failed</h2><p>You can close this window and try again in the app.</p>"
    "</body></html>";

// The state is a secret of this sign-in: how much of a guess matched must
// not show in the time the check takes.
bool same_state(std::string_view received, std::string_view expected) {
  // The sizes must agree first, since memcmp is told to read expected.size() bytes from both.
  return received.size() == expected.size() &&
         shell::support::crypto().memcmp(received.data(), expected.data(), expected.size()) == 0;
}

} // namespace

std::string_view success_page() {
  return k_success_page;
}

std::string_view failure_page() {
  return k_failure_page;
}

// Later pairs replace earlier ones with the same key, and a piece without '=' gets an empty value:
// "a=1&a=2&b" gives a = "2" and b = "". Just the first '=' splits, so "a=b=c" keeps "b=c".
std::map<std::string, std::string> parse_query_pairs(std::string_view query) {
  std::map<std::string, std::string> pairs;
  for (std::size_t start = 0;;) {
    auto end = query.find('&', start);
    std::string_view piece = query.substr(start, end == std::string_view::npos ? end : end - start);
    auto equals = piece.find('=');
    std::string key = shell::support::percent_decode(piece.substr(0, equals));
    std::string value = equals == std::string_view::npos
                            ? std::string()
                            : shell::support::percent_decode(piece.substr(equals + 1));
    // A pair that doesn't decode to UTF-8 is left out, as if it hadn't been sent.
    if (shell::support::is_utf8(key) && shell::support::is_utf8(value))
      pairs.insert_or_assign(std::move(key), std::move(value));
    if (end == std::string_view::npos)
      break;
    start = end + 1;
  }
  return pairs;
}

// The flag in an ignored verdict says that a code or error came with a missing or foreign state,
// which tells a redirect that went wrong from a stray request.
RedirectVerdict judge_redirect(std::string_view target, std::string_view expected_state) {
  auto question = target.find('?');
  std::string_view path = target.substr(0, question);
  std::string_view query =
      question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
  // The redirect address has no path; anything else is not the redirect.
  if (path != "/")
    return {RedirectVerdict::Kind::Ignored, "", false};
  auto pairs = parse_query_pairs(query);
  auto code = pairs.find("code");
  auto error = pairs.find("error");
  auto state = pairs.find("state");
  // Without this sign-in's state the request may come from any local page,
  // so it ends nothing.
  if (state == pairs.end() || !same_state(state->second, expected_state))
    return {RedirectVerdict::Kind::Ignored, "", code != pairs.end() || error != pairs.end()};
  // A code wins when an error came with it.
  if (code != pairs.end())
    return {RedirectVerdict::Kind::Code, std::move(code->second)};
  if (error != pairs.end())
    return {RedirectVerdict::Kind::Failure, std::move(error->second)};
  return {RedirectVerdict::Kind::Failure, std::string(k_no_code_text)};
}

// Owns the listener and closes it before each return.
shell::Result<std::string> wait_for_redirect(std::unique_ptr<RedirectListener> listener,
                                             std::string_view expected_state,
                                             std::chrono::milliseconds timeout) {
  // One fixed deadline for the whole wait, so ignored requests don't prolong it.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  bool mismatch_seen = false;
  for (;;) {
    auto next = listener->next(deadline);
    if (auto* failed = std::get_if<RedirectListener::Failed>(&next)) {
      listener->close();
      return shell::make_error("Sign-in listener error: " + failed->text);
    }
    if (std::holds_alternative<RedirectListener::TimedOut>(next)) {
      listener->close();
      // A redirect that came back with a foreign state explains more than
      // the time-out does.
      return shell::make_error(
          std::string(mismatch_seen ? k_state_mismatch_text : k_timed_out_text));
    }
    auto& incoming = std::get<RedirectListener::Incoming>(next);
    RedirectVerdict verdict = judge_redirect(incoming.target, expected_state);
    if (verdict.kind == RedirectVerdict::Kind::Ignored) {
      // Stays set over later requests, so the time-out text can still name the mismatch.
      mismatch_seen = mismatch_seen || verdict.state_mismatch;
      listener->answer(incoming.connection, k_failure_page);
      continue;
    }
    bool signed_in = verdict.kind == RedirectVerdict::Kind::Code;
    // The browser gets its page before the listener closes.
    listener->answer(incoming.connection, signed_in ? k_success_page : k_failure_page);
    listener->close();
    if (signed_in)
      return std::move(verdict.value);
    return shell::make_error(std::move(verdict.value));
  }
}

} // namespace tevarion::google_auth
