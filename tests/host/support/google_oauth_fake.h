#pragma once

// A loopback fake of Google's three OAuth endpoints for the host's tests. The
// authorization endpoint sends the browser back to the redirect URI it was
// given, with a scripted query; the token and userinfo endpoints play
// scripted replies. Every request is recorded.

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "loopback_server.h"

namespace test_support {

class GoogleOAuthFake {
public:
  struct Script {
    // The query of the redirect back to the app; "{state}" stands for the
    // state the authorization request carried.
    std::string redirect_query = "state={state}&code=4%2F0AeaYSH-code&scope=email%20profile%20"
                                 "openid&authuser=0&prompt=consent";
    ScriptedReply token = ScriptedReply::of(
        200, "OK",
        R"({"access_token":"ya29.a0-token","expires_in":3599,"scope":"openid email profile",)"
        R"("token_type":"Bearer","id_token":"eyJhbGciOi.x.y"})",
        {{"Content-Type", "application/json; charset=utf-8"}});
    ScriptedReply userinfo = ScriptedReply::of(
        200, "OK",
        R"({"sub":"1","name":"Ada Lovelace","given_name":"Ada","family_name":"Lovelace",)"
        R"("picture":"https://lh3.example/a.png","email":"ada@example.com",)"
        R"("email_verified":true,"locale":"en"})",
        {{"Content-Type", "application/json; charset=utf-8"}});
  };

  explicit GoogleOAuthFake(Script script)
      : m_script(std::move(script)),
        m_server([this](const ReceivedRequest& request) { return reply_to(request); }) {}

  [[nodiscard]] std::string base_url() const { return m_server.url(""); }

  // The requests whose path (before any "?") is `path`.
  [[nodiscard]] std::vector<ReceivedRequest> requests_to(std::string_view path) const {
    std::vector<ReceivedRequest> matching;
    for (auto& request : m_server.requests()) {
      if (std::string_view(request.target).substr(0, request.target.find('?')) == path)
        matching.push_back(request);
    }
    return matching;
  }

  // The decoded query of a request target ("+" is a blank in these forms).
  static std::map<std::string, std::string> query_of(std::string_view target) {
    std::map<std::string, std::string> pairs;
    auto question = target.find('?');
    if (question == std::string_view::npos)
      return pairs;
    std::string_view query = target.substr(question + 1);
    while (!query.empty()) {
      std::string_view piece = query.substr(0, query.find('&'));
      query.remove_prefix(std::min(query.size(), piece.size() + 1));
      auto equals = piece.find('=');
      pairs[decode(piece.substr(0, equals))] =
          equals == std::string_view::npos ? "" : decode(piece.substr(equals + 1));
    }
    return pairs;
  }

private:
  static std::string decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '%' && i + 2 < text.size()) {
        out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
        i += 2;
      } else {
        out += text[i] == '+' ? ' ' : text[i];
      }
    }
    return out;
  }

  ScriptedReply reply_to(const ReceivedRequest& request) const {
    std::string_view path = std::string_view(request.target).substr(0, request.target.find('?'));
    if (path == "/token")
      return m_script.token;
    if (path == "/oauth2/v3/userinfo")
      return m_script.userinfo;
    if (path != "/o/oauth2/v2/auth")
      return ScriptedReply::of(404, "Not Found", "");
    auto query = query_of(request.target);
    std::string back = m_script.redirect_query;
    if (auto at = back.find("{state}"); at != std::string::npos)
      back.replace(at, 7, query["state"]);
    return ScriptedReply::of(302, "Found", "", {{"Location", query["redirect_uri"] + "?" + back}});
  }

  Script m_script;
  LoopbackServer m_server;
};

} // namespace test_support
