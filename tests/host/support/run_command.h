#pragma once

#include <chrono>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "app_call.h"

namespace test_support {

// Runs a command's task on a call made as the app's pages make it and waits
// for its one answer.
template <typename Command>
shell::ReplyOutcome run_command(Command&& command, std::string name, const nlohmann::json& args,
                                std::chrono::seconds wait = std::chrono::seconds(20)) {
  auto [call, answer] = awaited_app_call(std::move(name), args.dump());
  std::forward<Command>(command)(std::move(call));
  if (answer.wait_for(wait) != std::future_status::ready)
    return {shell::ReplyOutcome::Kind::Failure, "no answer in time"};
  return answer.get();
}

// The failure text, or "resolved: <value>" so a wrong success reads plainly.
inline std::string failure_of(const shell::ReplyOutcome& outcome) {
  if (outcome.kind == shell::ReplyOutcome::Kind::Failure)
    return outcome.payload;
  return "resolved: " + outcome.payload;
}

} // namespace test_support
