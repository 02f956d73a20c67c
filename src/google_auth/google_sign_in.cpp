/*
 * Runs the OAuth authorization-code flow with PKCE and answers the command's reply with the
 * profile. google_sign_in_with checks the settings, makes the secrets, starts the loopback
 * listener and opens the browser, then leaves the wait for the redirect to a blocking task. That
 * task passes the code to exchange_code, whose callback passes the access token to fetch_profile,
 * whose callback resolves the reply. These later steps share one SignIn through a shared_ptr, and
 * a failing step rejects the reply and starts no further one.
 */
#include <cstdlib>
#include <exception>
#include <fmt/format.h>
#include <memory>

#include "client_settings.h"
#include "shell/runtime.h"
#include "tevarion/google_auth.h"

namespace tevarion::google_auth {

namespace {

constexpr std::string_view k_authorization_endpoint =
    "https://accounts.google.com/o/oauth2/v2/auth";
constexpr std::string_view k_token_endpoint = "https://oauth2.googleapis.com/token";
constexpr std::string_view k_userinfo_endpoint = "https://www.googleapis.com/oauth2/v3/userinfo";

// 64 bytes become 86 base64url characters (21 full groups give 84, the last byte 2), within the 43
// to 128 that PKCE allows for a verifier.
constexpr std::size_t k_verifier_bytes = 64;
constexpr std::size_t k_state_bytes = 16;

bool is_success(std::uint16_t status) {
  return status >= 200 && status <= 299;
}

// The values one sign-in shares between its steps. Whatever way the steps
// end, the call is answered once.
struct SignIn {
  SignInSettings settings;
  shell::Reply reply;
  std::string verifier;
  std::string redirect_uri;

  SignIn(SignInSettings settings, shell::Reply reply, std::string verifier,
         std::string redirect_uri)
      : settings(std::move(settings)), reply(std::move(reply)), verifier(std::move(verifier)),
        redirect_uri(std::move(redirect_uri)) {}
  // Copying is off because the destructor answers the reply: the steps must share one object, not
  // hold one each.
  SignIn(const SignIn&) = delete;
  SignIn& operator=(const SignIn&) = delete;
  // Runs when the last shared_ptr goes, for instance when a callback is destroyed without having
  // been called; answered() keeps it from answering again after a normal end.
  ~SignIn() {
    if (!reply.answered())
      std::move(reply).reject("Sign-in task failed: the sign-in stopped without an answer");
  }
};

// The last step. The callback holds sign_in by value, which keeps the reply alive until the
// exchange ends; read_userinfo_reply turns transport, status and parse failures alike into one
// error text to reject with.
void fetch_profile(const std::shared_ptr<SignIn>& sign_in, const std::string& access_token) {
  http::Request request{.method = "GET",
                        .url = sign_in->settings.userinfo_endpoint,
                        .headers = {{"Authorization", "Bearer " + access_token}},
                        .body = std::nullopt,
                        .file_part = std::nullopt,
                        .timeout = sign_in->settings.request_timeout};
  http::start_exchange(std::move(request), [sign_in](const http::Outcome& outcome) {
    auto profile = read_userinfo_reply(outcome);
    if (!profile.ok()) {
      std::move(sign_in->reply).reject(std::move(profile).error().message);
      return;
    }
    std::move(sign_in->reply).resolve_json(serialize_google_profile(profile.value()));
  });
}

// Trades the one-time code for an access token. The verifier sent here must be the one whose
// challenge went into the authorization URL, and redirect_uri must be the same string, port
// included, or the server refuses the exchange.
void exchange_code(const std::shared_ptr<SignIn>& sign_in, const std::string& code) {
  const SignInSettings& settings = sign_in->settings;
  http::Request request{.method = "POST",
                        .url = settings.token_endpoint,
                        .headers = {{"Content-Type", "application/x-www-form-urlencoded"}},
                        .body = form_encode({{"code", code},
                                             {"client_id", settings.client_id},
                                             {"client_secret", settings.client_secret},
                                             {"redirect_uri", sign_in->redirect_uri},
                                             {"grant_type", "authorization_code"},
                                             {"code_verifier", sign_in->verifier}}),
                        .file_part = std::nullopt,
                        .timeout = settings.request_timeout};
  http::start_exchange(std::move(request), [sign_in](const http::Outcome& outcome) {
    auto token = read_token_reply(outcome);
    if (!token.ok()) {
      std::move(sign_in->reply).reject(std::move(token).error().message);
      return;
    }
    fetch_profile(sign_in, token.value().access_token);
  });
}

} // namespace

shell::Result<TokenResponse> read_token_reply(const http::Outcome& outcome) {
  if (const auto* failure = std::get_if<http::Failure>(&outcome)) {
    // A failure before the response head is worded as an unreachable server, a later one as an
    // unreadable reply.
    if (failure->at == http::FailedAt::BeforeHead)
      return shell::make_error("Couldn't reach Google's token endpoint: " + failure->text);
    return shell::make_error("Couldn't parse Google's token response: " + failure->text);
  }
  const auto& response = std::get<http::Response>(outcome);
  // The body of a refusal goes into the error text, decoded by its content type, because it holds
  // the server's reason.
  if (!is_success(response.status))
    return shell::make_error("Google rejected the sign-in request: " +
                             http::decode_body(response.body, response.content_type));
  auto token = parse_token_response(response.body);
  if (!token.ok())
    return shell::make_error("Couldn't parse Google's token response: " + token.error().message);
  return token;
}

// Follows the same sequence as read_token_reply, but a bad status is reported without the body,
// and a parsed reply can still fail in profile_from when it has no e-mail.
shell::Result<GoogleProfile> read_userinfo_reply(const http::Outcome& outcome) {
  if (const auto* failure = std::get_if<http::Failure>(&outcome)) {
    if (failure->at == http::FailedAt::BeforeHead)
      return shell::make_error("Couldn't fetch your Google profile: " + failure->text);
    return shell::make_error("Couldn't parse your Google profile: " + failure->text);
  }
  const auto& response = std::get<http::Response>(outcome);
  if (!is_success(response.status))
    return shell::make_error("Couldn't fetch your Google profile.");
  auto info = parse_user_info(response.body);
  if (!info.ok())
    return shell::make_error("Couldn't parse your Google profile: " + info.error().message);
  return profile_from(std::move(info).value());
}

// The two timeouts keep the defaults of the struct. A build without a client yields an empty
// client_id here, which google_sign_in_with refuses.
SignInSettings sign_in_settings() {
  SignInSettings settings{.client_id = std::string(k_built_client_id),
                          .client_secret = std::string(k_built_client_secret),
                          .authorization_endpoint = std::string(k_authorization_endpoint),
                          .token_endpoint = std::string(k_token_endpoint),
                          .userinfo_endpoint = std::string(k_userinfo_endpoint),
                          .open_browser = open_in_browser};
#ifdef TEVARION_TEST_HOOKS
  // Test builds only: a loopback fake of Google and a client of its own.
  if (const char* base = std::getenv("TEVARION_TEST_GOOGLE_URL")) {
    settings.authorization_endpoint = std::string(base) + "/o/oauth2/v2/auth";
    settings.token_endpoint = std::string(base) + "/token";
    settings.userinfo_endpoint = std::string(base) + "/oauth2/v3/userinfo";
  }
  if (const char* id = std::getenv("TEVARION_TEST_GOOGLE_CLIENT_ID"))
    settings.client_id = id;
  if (const char* secret = std::getenv("TEVARION_TEST_GOOGLE_CLIENT_SECRET"))
    settings.client_secret = secret;
#endif
  return settings;
}

void google_sign_in_with(SignInSettings settings, shell::Reply reply) {
  if (settings.client_id.empty()) {
    std::move(reply).reject(std::string(k_not_configured_text));
    return;
  }
  auto verifier_bytes = random_bytes(k_verifier_bytes);
  auto state_bytes = random_bytes(k_state_bytes);
  if (!verifier_bytes.ok() || !state_bytes.ok()) {
    const auto& failed = verifier_bytes.ok() ? state_bytes.error() : verifier_bytes.error();
    std::move(reply).reject("Couldn't start the sign-in: " + failed.message);
    return;
  }
  std::string verifier = base64url(verifier_bytes.value());
  std::string challenge = code_challenge(verifier);
  std::string state = base64url(state_bytes.value());

  // The listener comes up before the URL is built because its port is part of redirect_uri: port
  // 49152 makes it end in :49152. It also has to be accepting before the browser can come back.
  auto listener = RedirectListener::start();
  if (!listener.ok()) {
    std::move(reply).reject("Couldn't start local sign-in listener: " + listener.error().message);
    return;
  }
  std::string redirect_uri = fmt::format("http://127.0.0.1:{}", listener.value()->port());
  std::string url = authorization_url(settings.authorization_endpoint, settings.client_id,
                                      redirect_uri, challenge, state);
  auto opened = settings.open_browser(url);
  if (!opened.ok()) {
    std::move(reply).reject("Couldn't open the browser: " + opened.error().message);
    return; // the listener closes as it goes
  }

  // From here the reply belongs to SignIn; settings, reply, verifier and redirect_uri are moved
  // from and must not be used below.
  auto sign_in = std::make_shared<SignIn>(std::move(settings), std::move(reply),
                                          std::move(verifier), std::move(redirect_uri));
  // The user may take minutes in the browser; that wait holds no worker of
  // the command pool.
  shell::runtime::spawn_blocking([sign_in, listener = std::move(listener).value(),
                                  state = std::move(state)]() mutable {
    // An exception from the wait becomes an ordinary error here, so the caller gets its text
    // rather than the destructor's general one. The task owns state, so the view passed to the
    // wait stays valid throughout.
    auto code = [&]() -> shell::Result<std::string> {
      try {
        return wait_for_redirect(std::move(listener), state, sign_in->settings.redirect_timeout);
      } catch (const std::exception& e) {
        return shell::make_error(fmt::format("Sign-in task failed: {}", e.what()));
      }
    }();
    if (!code.ok()) {
      std::move(sign_in->reply).reject(std::move(code).error().message);
      return;
    }
    exchange_code(sign_in, code.value());
  });
}

} // namespace tevarion::google_auth

namespace tevarion {

void google_sign_in(shell::CommandCall call) {
  google_auth::google_sign_in_with(google_auth::sign_in_settings(), std::move(call.reply));
}

} // namespace tevarion
