/*
 * Holds the steps the HTTP commands share: checking headers and method, sending the request, and
 * turning the outcome into one answer. send_proxied takes the reply out of the call and either
 * rejects it at once for a failed parse or leaves it to the exchange's callback. There a failure
 * rejects, while a response resolves with its status and decoded body, error statuses included.
 */
#include <algorithm>
#include <fmt/format.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <variant>

#include "tevarion/http_proxy.h"

namespace tevarion {

shell::Result<std::vector<http::Header>> read_headers(const shell::CommandCall& call) {
  SHELL_TRY_ASSIGN(auto value, shell::arg<nlohmann::json>(call, "headers"));
  if (!value.is_object())
    return shell::argument_error(call, "headers",
                                 fmt::format("expected an object, got {}", value.type_name()));
  std::vector<http::Header> headers;
  // nlohmann::json keeps object members sorted by name, so the headers come out in that order and
  // not as the caller wrote them. One value of another type refuses the whole set.
  for (const auto& [name, member] : value.items()) {
    if (!member.is_string())
      return shell::argument_error(
          call, "headers",
          fmt::format("the value of {} is {}, not a string", name, member.type_name()));
    headers.emplace_back(name, member.get<std::string>());
  }
  return headers;
}

shell::Result<std::string> accepted_method(std::string_view method,
                                           std::span<const std::string_view> accepted) {
  std::string upper = http::to_upper(method);
  if (std::find(accepted.begin(), accepted.end(), upper) == accepted.end())
    return shell::make_error("Unsupported method: " + upper);
  return upper;
}

std::string proxy_response_json(std::uint16_t status, std::string body) {
  // The members in their fixed order, the body escaped where it lies.
  return http::wrap_json_string(std::move(body), fmt::format(R"({{"status":{},"body":)", status),
                                "}");
}

void send_proxied(shell::CommandCall call, shell::Result<http::Request> request) {
  if (!request.ok()) {
    std::move(call.reply).reject(std::move(request).error().message);
    return;
  }
  // The URL as the page passed it, its secrets hidden.
  std::string shown_url = http::redact_url(request->url);
  // The callback is not mutable, so a Reply captured directly would be const and could not be
  // moved from; through the shared pointer it can.
  auto reply = std::make_shared<shell::Reply>(std::move(call.reply));
  http::start_exchange(std::move(request).value(), [reply, shown_url = std::move(shown_url)](
                                                       http::Outcome outcome) {
    if (auto* failure = std::get_if<http::Failure>(&outcome)) {
      // Only this case adds the redacted URL; a failure at another point passes its text on
      // unchanged.
      if (failure->at == http::FailedAt::BeforeHead) {
        std::move(*reply).reject(fmt::format("Couldn't reach {}: {}", shown_url, failure->text));
        return;
      }
      std::move(*reply).reject(std::move(failure->text));
      return;
    }
    auto& response = std::get<http::Response>(outcome);
    std::move(*reply).resolve_json(proxy_response_json(
        response.status, http::decode_body(std::move(response.body), response.content_type)));
  });
}

} // namespace tevarion
