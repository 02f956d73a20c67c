#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/context.h"
#include "shell/result.h"

namespace shell {

struct PhysicalPosition {
  std::int64_t x = 0;
  std::int64_t y = 0;
  friend bool operator==(const PhysicalPosition&, const PhysicalPosition&) = default;
};

struct PhysicalSize {
  std::int64_t width = 0;
  std::int64_t height = 0;
  friend bool operator==(const PhysicalSize&, const PhysicalSize&) = default;
};

// A display attached to the machine; positions and sizes in physical pixels
// on the virtual screen.
struct Monitor {
  std::optional<std::string> name;
  PhysicalPosition position;
  PhysicalSize size;
  PhysicalPosition work_area_position;
  PhysicalSize work_area_size;
  double scale_factor = 1;
  bool primary = false;
};

enum class Theme : std::uint8_t { Light, Dark };

// What a window reports about itself, in physical pixels.
struct WindowState {
  std::string title;
  double scale_factor = 1;
  // The client area and the window with whatever frame the window manager drew.
  PhysicalPosition inner_position;
  PhysicalSize inner_size;
  PhysicalPosition outer_position;
  PhysicalSize outer_size;
  // The web view inside the client area.
  PhysicalPosition webview_position;
  PhysicalSize webview_size;
  bool maximized = false;
  bool minimized = false;
  bool fullscreen = false;
  bool focused = false;
  bool decorated = false;
  bool resizable = false;
  bool closable = false;
  bool visible = false;
  bool enabled = false;
  bool always_on_top = false;
  Theme theme = Theme::Light;
};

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
  // Asks the page to write what it holds, then the view to close; the page's
  // before-unload may keep the window open.
  virtual Result<void> close() = 0;
  // A listener handed CloseRequested to the page, which will answer with
  // `page_flushed`; the window waits for it (bounded) before it closes.
  virtual void hold_close_for_page() {}
  virtual Result<void> page_flushed() { return {}; }
  // The page says, ahead of any close, whether it holds writes not yet done;
  // a close while it holds none does not wait for it.
  virtual Result<void> page_holds_writes(bool /*holds*/) { return {}; }

  // A backend that cannot answer one of these says so instead of guessing.
  [[nodiscard]] virtual Result<WindowState> state() const { return unsupported("window state"); }
  [[nodiscard]] virtual Result<std::vector<Monitor>> monitors() const {
    return unsupported("monitors");
  }
  [[nodiscard]] virtual Result<PhysicalPosition> cursor_position() const {
    return unsupported("the cursor position");
  }
  // Hands the press the pointer is still holding to the window manager, which
  // then moves the window until the button is released.
  virtual Result<void> start_dragging() { return unsupported("window dragging"); }
  virtual Result<void> toggle_devtools() { return unsupported("developer tools"); }
  // The clipboard's text, read while the page goes on: the engine's own read
  // stops the page until a text of megabytes has crossed.
  // `done` runs once, on the main thread; "" when the clipboard holds no text.
  virtual void read_clipboard_text(std::function<void(Result<std::string>)> done) {
    auto answer = std::move(done);
    answer(unsupported("the clipboard"));
  }

protected:
  static Error unsupported(std::string_view what) {
    return Error{std::string(what) + " is not available for this window"};
  }
};

// A change of a window that pages may listen to. Sizes and positions are in
// physical pixels. PageLoaded: the view committed a new document, so whatever
// the previous one registered is gone. CloseRequested: the window is about to
// close (see `Window::hold_close_for_page`).
struct WindowEvent {
  enum class Kind : std::uint8_t {
    Resized,
    Moved,
    StateChanged,
    Focused,
    Blurred,
    PageLoaded,
    CloseRequested
  };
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
