/*
 * Keeps the listeners that pages registered, decides which of them an event reaches and writes the
 * script that calls one. The table is a flat list in order of registration, and reached() keeps
 * that order. Ids come from a counter that removal does not turn back. An empty Target stands for
 * no particular label, both on a listener and on an emitted event.
 */
#include "listeners.h"

#include <algorithm>
#include <fmt/format.h>

namespace shell::events {

// "main" and {"kind": "Window", "label": "main"} give the same Target. The four labelled kinds are
// not told apart afterwards, as the label alone is kept.
Result<Target> parse_target(const nlohmann::json& value) {
  if (value.is_null())
    return Target{};
  if (value.is_string())
    return Target{value.get<std::string>()};
  if (!value.is_object() || !value.contains("kind") || !value["kind"].is_string())
    return make_error("expected a label or an object with a `kind`");
  auto kind = value["kind"].get<std::string>();
  if (kind == "Any" || kind == "App")
    return Target{};
  if (kind == "AnyLabel" || kind == "Window" || kind == "Webview" || kind == "WebviewWindow") {
    auto label = value.find("label");
    if (label == value.end() || !label->is_string())
      return make_error(fmt::format("target kind {} needs a `label`", kind));
    return Target{label->get<std::string>()};
  }
  return make_error(fmt::format("unknown target kind {}", kind));
}

bool is_valid_event_name(std::string_view name) {
  if (name.empty())
    return false;
  // Compares single bytes with ASCII ranges, so spaces, dots and accented letters are refused
  // whatever the locale.
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
  });
}

std::uint32_t ListenerTable::add(std::string event, Target target, std::uint64_t handler,
                                 std::string window) {
  std::uint32_t id = m_next_id++;
  m_listeners.push_back({id, std::move(event), std::move(target), handler, std::move(window)});
  return id;
}

bool ListenerTable::remove(std::string_view event, std::uint32_t id) {
  auto found = std::find_if(m_listeners.begin(), m_listeners.end(), [&](const Listener& listener) {
    // Both must match: a valid id given with another event's name removes nothing.
    return listener.id == id && listener.event == event;
  });
  if (found == m_listeners.end())
    return false;
  m_listeners.erase(found);
  return true;
}

std::vector<Listener> ListenerTable::reached(std::string_view event, const Target& target) const {
  std::vector<Listener> reached;
  for (const auto& listener : m_listeners) {
    if (listener.event != event)
      continue;
    // A listener is skipped just when both sides name a label and the labels differ. An event for
    // "main" reaches listeners for "main" and those without a target, but not one for "side".
    if (target && listener.target && *listener.target != *target)
      continue;
    reached.push_back(listener);
  }
  return reached;
}

void ListenerTable::drop_window(std::string_view window) {
  // Goes by the window that registered the listener, not by the one it targets.
  std::erase_if(m_listeners, [&](const Listener& listener) { return listener.window == window; });
}

std::string dispatch_script(const Listener& listener, const nlohmann::json& payload) {
  // Handler 5 with id 1, event "a" and a null payload gives __dispatch(5,
  // {"event":"a","id":1,"payload":null}).
  nlohmann::json event = {{"event", listener.event}, {"id", listener.id}, {"payload", payload}};
  // JSON is a JavaScript expression; invalid UTF-8 is replaced, not thrown on.
  return fmt::format("window.__TEVARION__.__dispatch({}, {})", listener.handler,
                     event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

} // namespace shell::events
