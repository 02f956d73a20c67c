#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"

namespace shell::events {

// Whom an emit is for: nullopt reaches every listener, a label reaches the
// listeners of that window or web view and those that listen to everything.
using Target = std::optional<std::string>;

// "name" or {kind, label}; kinds Any and App mean everyone.
Result<Target> parse_target(const nlohmann::json& value);
bool is_valid_event_name(std::string_view name);

struct Listener {
  std::uint32_t id = 0;
  std::string event;
  Target target;
  // The page callback id to dispatch to, in the page of `window`.
  std::uint64_t handler = 0;
  std::string window;
};

class ListenerTable {
public:
  std::uint32_t add(std::string event, Target target, std::uint64_t handler, std::string window);
  // False when no listener of `event` has that id.
  bool remove(std::string_view event, std::uint32_t id);
  [[nodiscard]] std::vector<Listener> reached(std::string_view event, const Target& target) const;
  // The page of `window` went away, and its callbacks with it.
  void drop_window(std::string_view window);
  [[nodiscard]] std::size_t size() const { return m_listeners.size(); }

private:
  std::vector<Listener> m_listeners;
  std::uint32_t m_next_id = 1;
};

// The script that hands one event to one listener's page callback.
std::string dispatch_script(const Listener& listener, const nlohmann::json& payload);

} // namespace shell::events
