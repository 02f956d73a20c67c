#include "window.h"

namespace shell::gtk {

namespace {

gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
  static_cast<GtkWindowHandle*>(self)->configured(*event);
  return FALSE;
}

gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  static_cast<GtkWindowHandle*>(self)->state_changed(*event);
  return FALSE;
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<GtkWindowHandle*>(self)->focus_changed(true);
  return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<GtkWindowHandle*>(self)->focus_changed(false);
  return FALSE;
}

gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self) {
  static_cast<GtkWindowHandle*>(self)->button_pressed(*event);
  return FALSE;
}

} // namespace

GtkWindowHandle::GtkWindowHandle(std::string label, GtkWidget* window, WebKitWebView* view,
                                 EventSink sink)
    : m_label(std::move(label)), m_window(GTK_WINDOW(window)), m_view(view),
      m_sink(std::move(sink)) {
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_state), this);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus_out), this);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_press), this);
}

// The window is being destroyed with this handle; its signals go with it.
GtkWindowHandle::~GtkWindowHandle() = default;

Result<void> GtkWindowHandle::show() {
  gtk_widget_show(GTK_WIDGET(m_window));
  return {};
}

Result<void> GtkWindowHandle::unminimize() {
  gtk_window_deiconify(m_window);
  return {};
}

Result<void> GtkWindowHandle::set_focus() {
  gtk_window_present(m_window);
  return {};
}

Result<void> GtkWindowHandle::minimize() {
  gtk_window_iconify(m_window);
  return {};
}

Result<void> GtkWindowHandle::maximize() {
  gtk_window_maximize(m_window);
  return {};
}

Result<void> GtkWindowHandle::unmaximize() {
  gtk_window_unmaximize(m_window);
  return {};
}

bool GtkWindowHandle::is_maximized() const {
  return gtk_window_is_maximized(m_window) != FALSE;
}

Result<void> GtkWindowHandle::close() {
  gtk_window_close(m_window);
  return {};
}

// The size in this event is the new one (gtk_window_get_size lags behind).
void GtkWindowHandle::configured(const GdkEventConfigure& event) {
  if (event.width != m_width || event.height != m_height) {
    m_width = event.width;
    m_height = event.height;
    m_sink({m_label, WindowEvent::Kind::Resized, {{"width", m_width}, {"height", m_height}}});
  }
  if (event.x != m_x || event.y != m_y) {
    m_x = event.x;
    m_y = event.y;
    m_sink({m_label, WindowEvent::Kind::Moved, {{"x", m_x}, {"y", m_y}}});
  }
}

void GtkWindowHandle::state_changed(const GdkEventWindowState& event) {
  m_state = event.new_window_state;
  m_sink({m_label,
          WindowEvent::Kind::StateChanged,
          {{"maximized", (m_state & GDK_WINDOW_STATE_MAXIMIZED) != 0},
           {"minimized", (m_state & GDK_WINDOW_STATE_ICONIFIED) != 0},
           {"fullscreen", (m_state & GDK_WINDOW_STATE_FULLSCREEN) != 0}}});
}

void GtkWindowHandle::focus_changed(bool focused) {
  m_sink({m_label, focused ? WindowEvent::Kind::Focused : WindowEvent::Kind::Blurred, nullptr});
}

void GtkWindowHandle::button_pressed(const GdkEventButton& event) {
  m_press_button = event.button;
  m_press_x = event.x_root;
  m_press_y = event.y_root;
  m_press_time = event.time;
}

} // namespace shell::gtk
