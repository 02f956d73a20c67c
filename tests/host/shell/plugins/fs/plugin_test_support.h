/*
 * Gives the plugin tests a temporary folder, a minimal application and a way to run one command
 * and wait for its answer. A test fills a Call with arguments, grants and perhaps a body, and
 * invoke turns it into the command the plugin receives and blocks until the reply arrives. The
 * reply may come from another thread, so it travels through a promise.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "shell/app.h"
#include "shell/command.h"
#include "shell/plugin.h"

namespace plugin_test {

namespace stdfs = std::filesystem;

// A fresh folder, removed with everything in it at the end of the test.
class TempFolder {
public:
  TempFolder() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the six X characters in place, so the
    // pattern has to be a writable string.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/fs-test-XXXXXX";
    char* made = ::mkdtemp(pattern.data());
    if (!made)
      throw std::runtime_error("mkdtemp failed");
    // Links followed, so paths compare equal to what the scope resolves.
    m_path = stdfs::canonical(made);
  }
  // A copy would remove the same folder a second time while the other object still uses it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code ignored;
    // The error code overload keeps a failed clean-up from throwing out of the destructor.
    stdfs::remove_all(m_path, ignored);
  }
  [[nodiscard]] const stdfs::path& path() const { return m_path; }

private:
  stdfs::path m_path;
};

class FakeApp final : public shell::App {
public:
  FakeApp(stdfs::path config, stdfs::path data)
      : m_config(std::move(config)), m_data(std::move(data)) {}
  [[nodiscard]] const shell::AppContext& context() const override { return m_context; }
  shell::Window* window(std::string_view) override { return nullptr; }
  // Runs the task on whichever thread posts it, before returning.
  void post_to_main(std::function<void()> task) override { task(); }
  [[nodiscard]] stdfs::path config_dir() const override { return m_config; }
  [[nodiscard]] stdfs::path data_dir() const override { return m_data; }
  void exit(int) override {}
  void evaluate_in_page(std::string_view, std::string) override {}
  void on_window_event(std::function<void(const shell::WindowEvent&)>) override {}

private:
  shell::AppContext m_context;
  stdfs::path m_config;
  stdfs::path m_data;
};

struct Call {
  std::string args_json = "{}";
  // Empty by default, so a test must grant access explicitly.
  shell::MatchedGrants grants = {};
  std::optional<std::string> body = std::nullopt;
  shell::Headers headers = {};
};

// Calls `command` of the plug-in the way the router does and waits for the
// answer, which may come from a worker thread.
inline shell::ReplyOutcome invoke(shell::Plugin& plugin, shell::App& app, std::string_view command,
                                  Call call) {
  // Shared with the reply callback, so an answer that arrives after the wait below has timed out
  // still finds a live promise.
  auto answer = std::make_shared<std::promise<shell::ReplyOutcome>>();
  auto outcome = answer->get_future();
  shell::CommandCall command_call{
      .name = "plugin:" + std::string(plugin.name()) + "|" + std::string(command),
      .args_json = std::move(call.args_json),
      .headers = std::move(call.headers),
      .window_label = "main",
      .webview_label = "main",
      .origin = "tevarion://localhost",
      .grants = std::move(call.grants),
      .reply = shell::Reply([answer](shell::ReplyOutcome o) { answer->set_value(std::move(o)); }),
      .body = std::move(call.body)};
  plugin.invoke(app, command, std::move(command_call));
  if (outcome.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
    throw std::runtime_error("no answer within 10 s");
  return outcome.get();
}

// Marks a success instead of returning its bare payload, so an unexpected success can't pass for
// the failure text.
inline std::string failure_of(const shell::ReplyOutcome& outcome) {
  return outcome.kind == shell::ReplyOutcome::Kind::Failure
             ? outcome.payload
             : "(not a failure: " + outcome.payload + ")";
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const std::string& value) : m_name(name) {
    ::setenv(name, value.c_str(), 1);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  // Removes the variable rather than restoring an earlier value. The name is kept as a pointer, so
  // pass a literal or a string that outlives the object.
  ~ScopedEnv() { ::unsetenv(m_name); }

private:
  const char* m_name;
};

} // namespace plugin_test
