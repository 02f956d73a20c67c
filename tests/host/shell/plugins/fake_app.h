/*
 * Replaces the host application and its windows so that plugin tests run without a desktop. A test
 * fills the public fields, such as the window map and window state, runs a command through the
 * call helper, then reads back what the fakes recorded. Window events go the other way: a plugin
 * registers listeners and the test fires them with send. The fakes do their work on the calling
 * thread.
 */
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app_call.h"
#include "shell/app.h"
#include "shell/command.h"
#include "shell/plugin.h"

namespace test_support {

// A window that records what it was asked and answers from `state`.
class FakeWindow final : public shell::Window {
public:
  explicit FakeWindow(std::string label) : m_label(std::move(label)) {}
  [[nodiscard]] std::string_view label() const override { return m_label; }
  shell::Result<void> show() override { return record("show"); }
  shell::Result<void> unminimize() override { return record("unminimize"); }
  shell::Result<void> set_focus() override { return record("set_focus"); }
  // Minimize, maximize and unmaximize also update `current`; the other actions are only logged, so
  // a test sets any further state itself.
  shell::Result<void> minimize() override {
    current.minimized = true;
    return record("minimize");
  }
  shell::Result<void> maximize() override {
    current.maximized = true;
    return record("maximize");
  }
  shell::Result<void> unmaximize() override {
    current.maximized = false;
    return record("unmaximize");
  }
  [[nodiscard]] bool is_maximized() const override { return current.maximized; }
  shell::Result<void> close() override { return record("close"); }
  void hold_close_for_page() override { (void)record("hold_close_for_page"); }
  shell::Result<void> page_flushed() override { return record("page_flushed"); }
  shell::Result<void> page_holds_writes(bool holds) override {
    return record(holds ? "page_holds_writes" : "page_holds_none");
  }
  [[nodiscard]] shell::Result<shell::WindowState> state() const override { return current; }
  [[nodiscard]] shell::Result<std::vector<shell::Monitor>> monitors() const override {
    return screens;
  }
  shell::Result<void> start_dragging() override { return record("start_dragging"); }

  shell::WindowState current;
  std::vector<shell::Monitor> screens;
  std::vector<std::string> calls;

private:
  shell::Result<void> record(std::string what) {
    calls.push_back(std::move(what));
    return {};
  }
  std::string m_label;
};

class FakeApp final : public shell::App {
public:
  [[nodiscard]] const shell::AppContext& context() const override { return app_context; }
  [[nodiscard]] shell::Window* window(std::string_view label) override {
    auto found = windows.find(std::string(label));
    return found == windows.end() ? nullptr : found->second;
  }
  // Runs the task at once, so work handed to the main thread is finished before this returns.
  void post_to_main(std::function<void()> task) override { task(); }
  [[nodiscard]] std::filesystem::path config_dir() const override { return "/config/app.id"; }
  [[nodiscard]] std::filesystem::path data_dir() const override { return "/data/app.id"; }
  void exit(int code) override { exit_code = code; }
  void evaluate_in_page(std::string_view label, std::string script) override {
    scripts.emplace_back(std::string(label), std::move(script));
  }
  void on_window_event(std::function<void(const shell::WindowEvent&)> listener) override {
    listeners.push_back(std::move(listener));
  }
  void send(const shell::WindowEvent& event) {
    // A listener must not register another one while this loop runs, because growing the vector
    // could invalidate the iteration.
    for (const auto& listener : listeners)
      listener(event);
  }

  shell::AppContext app_context;
  // The pointers are not owned: a test keeps its windows alive for as long as the app may hand
  // them out.
  std::map<std::string, shell::Window*> windows;
  std::vector<std::pair<std::string, std::string>> scripts;
  std::vector<std::function<void(const shell::WindowEvent&)>> listeners;
  // Empty until an exit is asked for, which tells "no exit" apart from an exit with code 0.
  std::optional<int> exit_code;
};

// Calls `command` of `plugin` as the window "main" of the app origin would.
inline shell::ReplyOutcome call(shell::Plugin& plugin, shell::App& app, std::string_view command,
                                const nlohmann::json& args = nlohmann::json::object()) {
  // The reply writes into this local by reference, so the plugin must answer before invoke
  // returns. Silence becomes the failure "no answer".
  std::optional<shell::ReplyOutcome> outcome;
  auto call = app_call("plugin:" + std::string(plugin.name()) + "|" + std::string(command),
                       args.dump(), [&outcome](shell::ReplyOutcome o) { outcome = std::move(o); });
  plugin.invoke(app, command, std::move(call));
  if (!outcome)
    return {shell::ReplyOutcome::Kind::Failure, "no answer"};
  return *outcome;
}

// The value of a successful answer, or the failure text marked as such.
inline nlohmann::json value_of(const shell::ReplyOutcome& outcome) {
  if (outcome.kind == shell::ReplyOutcome::Kind::Failure)
    return {{"failure", outcome.payload}};
  // Parsing throws when the payload is not JSON, so this suits commands that answer with a value,
  // not with raw bytes.
  return nlohmann::json::parse(outcome.payload);
}

// Builds the same object that value_of gives for a failure, so a test can compare the two
// directly.
inline nlohmann::json failure(std::string text) {
  return {{"failure", std::move(text)}};
}

} // namespace test_support
