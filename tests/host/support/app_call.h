#pragma once

#include <future>
#include <memory>
#include <string>
#include <utility>

#include "shell/command.h"

namespace test_support {

// A call of `name` as the window "main" of the app's own pages makes it.
inline shell::CommandCall app_call(std::string name, std::string args_json,
                                   shell::Reply::Sink sink) {
  return shell::CommandCall{.name = std::move(name),
                            .args_json = std::move(args_json),
                            .headers = {},
                            .window_label = "main",
                            .webview_label = "main",
                            .origin = "tevarion://localhost",
                            .grants = {},
                            .reply = shell::Reply(std::move(sink))};
}

// The same call, with its answer as a future (it may come from any thread).
struct AwaitedCall {
  shell::CommandCall call;
  std::future<shell::ReplyOutcome> answer;
};

inline AwaitedCall awaited_app_call(std::string name, std::string args_json) {
  auto promise = std::make_shared<std::promise<shell::ReplyOutcome>>();
  auto answer = promise->get_future();
  return {app_call(std::move(name), std::move(args_json),
                   [promise](shell::ReplyOutcome o) { promise->set_value(std::move(o)); }),
          std::move(answer)};
}

} // namespace test_support
