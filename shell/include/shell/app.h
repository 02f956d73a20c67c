#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "shell/context.h"
#include "shell/result.h"

namespace shell {

// A window of the running application, used on the main thread only.
class Window {
public:
  virtual ~Window() = default;
  [[nodiscard]] virtual std::string_view label() const = 0;
  virtual Result<void> show() = 0;
  virtual Result<void> unminimize() = 0;
  virtual Result<void> set_focus() = 0;
  virtual Result<void> minimize() = 0;
  virtual Result<void> maximize() = 0;
  virtual Result<void> unmaximize() = 0;
  [[nodiscard]] virtual bool is_maximized() const = 0;
  virtual Result<void> close() = 0;
};

// A change of a window that pages may listen to.
struct WindowEvent {
  enum class Kind : std::uint8_t { Resized, Moved, StateChanged, Focused, Blurred };
  std::string window_label;
  Kind kind;
  nlohmann::json payload;
};

// The running application as plug-ins see it.
class App {
public:
  virtual ~App() = default;
  [[nodiscard]] virtual const AppContext& context() const = 0;
  // Nullptr until the window exists.
  [[nodiscard]] virtual Window* window(std::string_view label) = 0;
  // Runs `task` on the main thread; safe to call from any thread.
  virtual void post_to_main(std::function<void()> task) = 0;
  // Per-user folders named after the identifier.
  [[nodiscard]] virtual std::filesystem::path config_dir() const = 0;
  [[nodiscard]] virtual std::filesystem::path data_dir() const = 0;
  // Ends the event loop; the process exits with `code`.
  virtual void exit(int code) = 0;
  // Runs `script` in the window's top frame while it shows the app; main
  // thread only. Callbacks the page registered through the bridge object are
  // reached with `window.__TEVARION__.__dispatch(id, payload)`.
  virtual void evaluate_in_page(std::string_view window_label, std::string script) = 0;
  // Called on the main thread for every window change, in registration order.
  virtual void on_window_event(std::function<void(const WindowEvent&)> listener) = 0;
};

} // namespace shell
