#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "close_flow.h"
#include "shell/app.h"

namespace shell::gtk {

// Control of one GTK window and the changes pages may listen to.
class GtkWindowHandle final : public Window {
public:
  using EventSink = std::function<void(const WindowEvent&)>;

  GtkWindowHandle(std::string label, GtkWidget* window, WebKitWebView* view, EventSink sink);
  ~GtkWindowHandle() override;
  GtkWindowHandle(const GtkWindowHandle&) = delete;
  GtkWindowHandle& operator=(const GtkWindowHandle&) = delete;

  [[nodiscard]] std::string_view label() const override { return m_label; }
  Result<void> show() override;
  Result<void> unminimize() override;
  Result<void> set_focus() override;
  Result<void> minimize() override;
  Result<void> maximize() override;
  Result<void> unmaximize() override;
  [[nodiscard]] bool is_maximized() const override;
  Result<void> close() override;
  void hold_close_for_page() override;
  Result<void> page_flushed() override;
  Result<void> page_holds_writes(bool holds) override;
  [[nodiscard]] Result<WindowState> state() const override;
  [[nodiscard]] Result<std::vector<Monitor>> monitors() const override;
  [[nodiscard]] Result<PhysicalPosition> cursor_position() const override;
  Result<void> start_dragging() override;
  Result<void> toggle_devtools() override;
  void read_clipboard_text(std::function<void(Result<std::string>)> done) override;

  // Signal handlers.
  void configured(const GdkEventConfigure& event);
  void state_changed(const GdkEventWindowState& event);
  void focus_changed(bool focused);
  void button_pressed(const GdkEventButton& event);
  void load_changed(WebKitLoadEvent event);
  void close_timed_out();
  void kept_open();

private:
  [[nodiscard]] int scale() const;
  void take(CloseFlow::Step step);
  void try_close();

  std::string m_label;
  GtkWindow* m_window;
  WebKitWebView* m_view;
  EventSink m_sink;
  int m_width = 0;
  int m_height = 0;
  int m_x = 0;
  int m_y = 0;
  GdkWindowState m_state = GdkWindowState(0);
  // The last press on the view, which a window drag starts from.
  guint m_press_button = 1;
  double m_press_x = 0;
  double m_press_y = 0;
  guint32 m_press_time = GDK_CURRENT_TIME;
  CloseFlow m_close;
  guint m_close_timeout = 0; // the bound on the page's flush, or 0
  // Late callbacks (the view's answer to a close) check that this handle is
  // still there: the view's close destroys it.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace shell::gtk
