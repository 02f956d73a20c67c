#include "shell/command.h"

#include <fmt/format.h>

namespace shell {

Result<const nlohmann::json*> CommandCall::args() const {
  if (!parsed_args) {
    auto parsed = args_json.empty() ? nlohmann::json::object()
                                    : nlohmann::json::parse(args_json, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
      return make_error(fmt::format("invalid args for command {}: expected a JSON object", name));
    parsed_args = std::move(parsed);
  }
  return &*parsed_args;
}

Error argument_error(const CommandCall& call, std::string_view key, std::string_view detail) {
  return make_error(fmt::format("invalid args `{}` for command `{}`: {}", key, call.name, detail));
}

} // namespace shell
