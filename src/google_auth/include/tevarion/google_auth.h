#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "shell/command.h"
#include "shell/result.h"
#include "tevarion/http_client.h"

namespace tevarion {

// google_sign_in: signs in with a Google account in the user's browser and
// answers the account's profile. Takes no arguments.
void google_sign_in(shell::CommandCall call);

} // namespace tevarion

namespace tevarion::google_auth {

inline constexpr std::chrono::milliseconds k_redirect_timeout{180'000};
// Token and profile requests; a stalled connection must not hold the sign-in.
inline constexpr std::chrono::milliseconds k_request_timeout{30'000};

// ---- Records ---------------------------------------------------------------

// The reply of google_sign_in.
struct GoogleProfile {
  std::string name;
  std::string given_name;
  std::string email;
  std::optional<std::string> picture;
};

// What the sign-in reads of Google's token reply.
struct TokenResponse {
  std::string access_token;
};

// What the sign-in reads of Google's userinfo reply; null counts as absent.
struct UserInfo {
  std::optional<std::string> name;
  std::optional<std::string> given_name;
  std::optional<std::string> email;
  std::optional<std::string> picture;
};

// Strict readers of a whole reply body: one JSON document, record keys at
// most once, unknown keys skipped, nothing but whitespace after it. Their
// failure texts never quote the body.
shell::Result<TokenResponse> parse_token_response(std::string_view body);
shell::Result<UserInfo> parse_user_info(std::string_view body);

// The profile with its fallbacks, or the failure when there is no e-mail.
shell::Result<GoogleProfile> profile_from(UserInfo info);
// Compact JSON with the keys name, given_name, email, picture in that order.
std::string serialize_google_profile(const GoogleProfile& profile);

// ---- Secrets and addresses --------------------------------------------------

// Bytes from the cryptographically secure generator.
shell::Result<std::string> random_bytes(std::size_t count);
// URL-safe base64 without padding.
std::string base64url(std::string_view bytes);
// The S256 challenge of a code verifier.
std::string code_challenge(std::string_view verifier);
// Keeps A-Z a-z 0-9 - . _ ~ and writes every other byte as %XX.
std::string percent_encode(std::string_view text);
// application/x-www-form-urlencoded, fields in the order given.
std::string form_encode(const std::vector<std::pair<std::string, std::string>>& fields);
std::string authorization_url(std::string_view endpoint, std::string_view client_id,
                              std::string_view redirect_uri, std::string_view challenge,
                              std::string_view state);

// ---- The redirect listener -------------------------------------------------

// The query of a redirect as a map; percent escapes decoded ("+" stays "+"),
// pairs that are not UTF-8 dropped, the last of a repeated key kept.
std::map<std::string, std::string> parse_query_pairs(std::string_view query);

// What one request to the listener means for the sign-in.
struct RedirectVerdict {
  enum class Kind : std::uint8_t {
    Code,    // the authorization code came back
    Failure, // Google's redirect, but no code: the sign-in failed
    // Not Google's redirect for this sign-in (another path, or a state that
    // does not match): it cannot end the wait.
    Ignored,
  };
  Kind kind;
  std::string value; // the code, or the failure text
  // An ignored request that carried a code or an error.
  bool state_mismatch = false;
};
RedirectVerdict judge_redirect(std::string_view target, std::string_view expected_state);

// The two pages the browser is answered with.
std::string_view success_page();
std::string_view failure_page();

// A one-shot HTTP listener on 127.0.0.1 with a port of the system's choice.
// Its own thread accepts connections from the start and queues complete
// request heads until they are taken.
class RedirectListener {
public:
  struct Incoming {
    std::string target;
    std::uint64_t connection;
  };
  struct TimedOut {};
  struct Failed {
    std::string text;
  };
  using Next = std::variant<Incoming, TimedOut, Failed>;

  // The failure carries the system's own text.
  static shell::Result<std::unique_ptr<RedirectListener>> start();

  RedirectListener(const RedirectListener&) = delete;
  RedirectListener& operator=(const RedirectListener&) = delete;
  ~RedirectListener();

  [[nodiscard]] std::uint16_t port() const;
  // The next request in arrival order, waiting until `deadline` at most.
  Next next(std::chrono::steady_clock::time_point deadline);
  // Sends an HTML page with status 200 and closes that connection; waits
  // briefly for the bytes to go out. A write that fails is ignored.
  void answer(std::uint64_t connection, std::string_view page);
  // Stops accepting, drops every other connection and frees the port.
  void close();

  struct Impl;

private:
  explicit RedirectListener(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

// Waits for Google's redirect: the code, or the failure text. Takes the
// listener over and has closed it when it returns.
shell::Result<std::string>
wait_for_redirect(std::unique_ptr<RedirectListener> listener, std::string_view expected_state,
                  std::chrono::milliseconds timeout = k_redirect_timeout);

// ---- The command -----------------------------------------------------------

// Opens a URL in the user's browser; the failure carries the launcher's text.
using OpenBrowser = std::function<shell::Result<void>(const std::string& url)>;
shell::Result<void> open_in_browser(const std::string& url);

struct SignInSettings {
  std::string client_id;
  std::string client_secret;
  std::string authorization_endpoint;
  std::string token_endpoint;
  std::string userinfo_endpoint;
  OpenBrowser open_browser;
  std::chrono::milliseconds redirect_timeout = k_redirect_timeout;
  std::chrono::milliseconds request_timeout = k_request_timeout;
};

// Google's endpoints and the client the build was made with (test builds
// may point them elsewhere through the environment).
SignInSettings sign_in_settings();

// The failure text of an empty client identifier.
inline constexpr std::string_view k_not_configured_text =
    "Google sign-in is not configured in this build (it was built without a Google client ID).";

// The token endpoint's reply read as the sign-in reads it.
shell::Result<TokenResponse> read_token_reply(const http::Outcome& outcome);
// The userinfo endpoint's reply read into the profile to answer.
shell::Result<GoogleProfile> read_userinfo_reply(const http::Outcome& outcome);

// The whole sign-in with the given settings; answers `reply` once.
void google_sign_in_with(SignInSettings settings, shell::Reply reply);

} // namespace tevarion::google_auth
