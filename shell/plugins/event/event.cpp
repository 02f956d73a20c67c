/*
 * Lets pages listen for named events and emit them, and tells pages about changes to their
 * windows. Registrations go into one ListenerTable. The emit commands and window_changed() both
 * end in deliver(), which asks the table for the listeners reached and runs a dispatch script in
 * each one's page. A page load drops that window's listeners, because their handlers belonged to
 * the page before it.
 */
#include <fmt/format.h>

#include "listeners.h"
#include "shell/plugins.h"

namespace shell::plugins {

namespace {

using Json = nlohmann::json;
using events::ListenerTable;
using events::Target;

// The names in this group satisfy is_valid_event_name(), so a page registers for them through the
// ordinary listen command.
constexpr std::string_view k_resize = "tevarion://resize";
constexpr std::string_view k_move = "tevarion://move";
constexpr std::string_view k_focus = "tevarion://focus";
constexpr std::string_view k_blur = "tevarion://blur";
constexpr std::string_view k_close_requested = "tevarion://close-requested";

// listen, unlisten and emit all read the name through here, so an invalid one is refused before
// the table is used.
Result<std::string> event_name(const CommandCall& call) {
  SHELL_TRY_ASSIGN(auto name, arg<std::string>(call, "event"));
  if (!events::is_valid_event_name(name))
    return argument_error(call, "event",
                          fmt::format("event name \"{}\" may hold only letters, digits, "
                                      "\"-\", \"/\", \":\" and \"_\"",
                                      name));
  return name;
}

Result<Target> target_of(const CommandCall& call) {
  SHELL_TRY_ASSIGN(const Json* args, call.args());
  auto found = args->find("target");
  // A missing target means the same as null: an empty Target, which names no label.
  if (found == args->end())
    return Target{};
  auto target = events::parse_target(*found);
  if (!target.ok())
    return argument_error(call, "target", target.error().message);
  return target;
}

// Unreadable arguments and a missing payload both become null, so an event can be sent without
// one.
Json payload_of(const CommandCall& call) {
  auto args = call.args();
  if (!args.ok())
    return nullptr;
  auto found = (*args.value()).find("payload");
  return found == (*args.value()).end() ? Json(nullptr) : *found;
}

class EventPlugin final : public Plugin {
public:
  [[nodiscard]] std::string_view name() const override { return "event"; }
  [[nodiscard]] bool has_command(std::string_view command) const override {
    return command == "listen" || command == "unlisten" || command == "emit" ||
           command == "emit_to";
  }

  Result<void> initialize(App& app) override {
    // The callback keeps this and a reference to app, so both must live as long as window events
    // can arrive.
    app.on_window_event([this, &app](const WindowEvent& event) { window_changed(app, event); });
    return {};
  }

  void invoke(App& app, std::string_view command, CommandCall call) override {
    if (command == "listen") {
      std::move(call.reply).settle(listen(call));
      return;
    }
    if (command == "unlisten") {
      std::move(call.reply).settle(unlisten(call));
      return;
    }
    if (command == "emit" || command == "emit_to") {
      std::move(call.reply).settle(emit(app, call, command == "emit_to"));
      return;
    }
    std::string text = "Command " + call.name + " not found";
    std::move(call.reply).reject(std::move(text));
  }

private:
  Result<std::uint32_t> listen(const CommandCall& call) {
    SHELL_TRY_ASSIGN(auto event, event_name(call));
    SHELL_TRY_ASSIGN(auto target, target_of(call));
    SHELL_TRY_ASSIGN(auto handler, arg<std::uint64_t>(call, "handler"));
    // Reached once all three arguments are read, so a bad one leaves no listener behind. The
    // window label says in which page the handler runs; the target says which events it wants.
    return m_listeners.add(std::move(event), std::move(target), handler, call.window_label);
  }

  // Unlistening twice, or after the page reloaded, is no failure.
  Result<void> unlisten(const CommandCall& call) {
    SHELL_TRY_ASSIGN(auto event, event_name(call));
    SHELL_TRY_ASSIGN(auto id, arg<std::uint32_t>(call, "eventId"));
    m_listeners.remove(event, id);
    return {};
  }

  Result<void> emit(App& app, const CommandCall& call, bool targeted) {
    SHELL_TRY_ASSIGN(auto event, event_name(call));
    // Stays empty for a plain emit, so every listener of the event is reached.
    Target target;
    if (targeted) {
      SHELL_TRY_ASSIGN(const Json* args, call.args());
      // target_of() takes a missing target to mean everyone, so emit_to checks for the key itself;
      // a forgotten target would otherwise go to all. An explicit null still does.
      if (!args->contains("target"))
        return argument_error(call, "target",
                              "command " + call.name + " missing required key target");
      SHELL_TRY_ASSIGN(target, target_of(call));
    }
    deliver(app, event, target, payload_of(call));
    return {};
  }

  // Whether any listener was reached.
  bool deliver(App& app, std::string_view event, const Target& target, const Json& payload) {
    // These are copies, so the loop does not depend on the table staying unchanged while scripts
    // are sent.
    auto reached = m_listeners.reached(event, target);
    for (const auto& listener : reached)
      app.evaluate_in_page(listener.window, events::dispatch_script(listener, payload));
    return !reached.empty();
  }

  void window_changed(App& app, const WindowEvent& event) {
    // Addressed to the window's label: listeners that named another window are skipped, while
    // those without a target hear of every window.
    const Target target{event.window_label};
    switch (event.kind) {
    case WindowEvent::Kind::Resized:
      deliver(app, k_resize, target, event.payload);
      return;
    case WindowEvent::Kind::Moved:
      deliver(app, k_move, target, event.payload);
      return;
    case WindowEvent::Kind::Focused:
      deliver(app, k_focus, target, nullptr);
      return;
    case WindowEvent::Kind::Blurred:
      deliver(app, k_blur, target, nullptr);
      return;
    case WindowEvent::Kind::StateChanged: {
      // Maximizing may keep the size; listeners still need to read the state.
      Window* window = app.window(event.window_label);
      // A window that is gone becomes a failed result, so the check below covers it together with
      // a state that cannot be read.
      auto state = window ? window->state() : Result<WindowState>(Error{"no window"});
      if (!state.ok())
        return;
      deliver(app, k_resize, target,
              {{"width", state->inner_size.width}, {"height", state->inner_size.height}});
      return;
    }
    case WindowEvent::Kind::PageLoaded:
      m_listeners.drop_window(event.window_label);
      return;
    case WindowEvent::Kind::CloseRequested: {
      // Listeners live only as long as their page, so one reached is a page
      // of the app that will answer.
      Window* window = app.window(event.window_label);
      // deliver() comes first in the condition, so listeners are told even if the window is not
      // found. The close is held for the page just when a listener was reached and the window
      // exists.
      if (deliver(app, k_close_requested, target, nullptr) && window)
        window->hold_close_for_page();
      return;
    }
    }
  }

  ListenerTable m_listeners;
};

} // namespace

std::unique_ptr<Plugin> event() {
  return std::make_unique<EventPlugin>();
}

} // namespace shell::plugins
