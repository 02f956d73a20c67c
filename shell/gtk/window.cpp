#include "window.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>

#include "shell_support/glib.h"

namespace shell::gtk {

namespace {

bool names_dark_theme(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.ends_with("-dark") || lower.ends_with(":dark") || lower.ends_with("_dark");
}

// The theme GTK draws with: GTK_THEME wins over the settings, as in GTK.
Theme system_theme() {
  if (const char* forced = g_getenv("GTK_THEME"); forced && *forced)
    return names_dark_theme(forced) ? Theme::Dark : Theme::Light;
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings)
    return Theme::Light;
  gboolean prefer_dark = FALSE;
  char* name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name,
               nullptr);
  auto owned_name = support::GChars::adopt(name);
  if (prefer_dark || (owned_name && names_dark_theme(owned_name.get())))
    return Theme::Dark;
  return Theme::Light;
}

GdkDevice* pointer_of(GdkDisplay* display) {
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  return seat ? gdk_seat_get_pointer(seat) : nullptr;
}

PhysicalPosition scaled(int x, int y, int factor) {
  return {std::int64_t{x} * factor, std::int64_t{y} * factor};
}

PhysicalSize scaled_size(int width, int height, int factor) {
  return {std::int64_t{width} * factor, std::int64_t{height} * factor};
}

// Window signals run plug-in listeners; nothing they throw may reach GTK.
template <typename F> void guarded(F&& handle) noexcept {
  try {
    handle();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tevarion: a window event handler failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "tevarion: a window event handler failed\n");
  }
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  guarded([&] { static_cast<GtkWindowHandle*>(self)->load_changed(event); });
}

gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
  guarded([&] { static_cast<GtkWindowHandle*>(self)->configured(*event); });
  return FALSE;
}

gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  guarded([&] { static_cast<GtkWindowHandle*>(self)->state_changed(*event); });
  return FALSE;
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
  guarded([&] { static_cast<GtkWindowHandle*>(self)->focus_changed(true); });
  return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self) {
  guarded([&] { static_cast<GtkWindowHandle*>(self)->focus_changed(false); });
  return FALSE;
}

// Whatever the window manager means to close, the page first writes what it
// holds and may keep the window; the view's close signal ends it.
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  guarded([&] { (void)static_cast<GtkWindowHandle*>(self)->close(); });
  return TRUE;
}

constexpr guint k_flush_bound_ms = 5000;

gboolean on_close_timeout(gpointer self) {
  guarded([&] { static_cast<GtkWindowHandle*>(self)->close_timed_out(); });
  return G_SOURCE_REMOVE;
}

struct CloseProbe {
  std::weak_ptr<bool> alive;
  GtkWindowHandle* handle;
};

void on_close_probe(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<CloseProbe> probe(static_cast<CloseProbe*>(data));
  GError* error = nullptr;
  if (JSCValue* value =
          webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error))
    g_object_unref(value);
  g_clear_error(&error);
  if (probe->alive.expired())
    return;
  guarded([&] { probe->handle->kept_open(); });
}

gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self) {
  guarded([&] { static_cast<GtkWindowHandle*>(self)->button_pressed(*event); });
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
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_press), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
}

// Runs from the window's "destroy", before its children go: the view can
// still report a load while it is torn down, so its handlers leave first.
GtkWindowHandle::~GtkWindowHandle() {
  if (m_close_timeout != 0)
    g_source_remove(m_close_timeout);
  g_signal_handlers_disconnect_by_data(m_view, this);
  g_signal_handlers_disconnect_by_data(m_window, this);
}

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

// Every way of closing comes here. The page is told first (the event plug-in
// calls hold_close_for_page when a page listens); a page that listens writes
// what it holds and answers with page_flushed.
Result<void> GtkWindowHandle::close() {
  if (m_close.request() != CloseFlow::Step::AskPage)
    return {};
  m_sink({m_label, WindowEvent::Kind::CloseRequested, nullptr});
  take(m_close.asked());
  return {};
}

void GtkWindowHandle::hold_close_for_page() {
  m_close.page_will_answer();
}

Result<void> GtkWindowHandle::page_flushed() {
  take(m_close.answered());
  return {};
}

Result<void> GtkWindowHandle::page_holds_writes(bool holds) {
  m_close.page_holds_writes(holds);
  return {};
}

void GtkWindowHandle::close_timed_out() {
  m_close_timeout = 0;
  if (!m_close.waiting())
    return;
  std::fprintf(stderr,
               "tevarion: the page did not finish its pending writes within %u s; "
               "closing anyway\n",
               k_flush_bound_ms / 1000);
  take(m_close.answered());
}

void GtkWindowHandle::kept_open() {
  m_close.kept_open();
}

// May end this handle (try_close): nothing may follow it.
void GtkWindowHandle::take(CloseFlow::Step step) {
  switch (step) {
  case CloseFlow::Step::Wait:
    m_close_timeout = g_timeout_add(k_flush_bound_ms, on_close_timeout, this);
    return;
  case CloseFlow::Step::TryClose:
    if (m_close_timeout != 0) {
      g_source_remove(m_close_timeout);
      m_close_timeout = 0;
    }
    try_close();
    return;
  case CloseFlow::Step::Nothing:
  case CloseFlow::Step::AskPage:
    return;
  }
}

void GtkWindowHandle::try_close() {
  std::weak_ptr<bool> alive = m_alive;
  WebKitWebView* view = m_view;
  // A page without before-unload handlers closes right here, and this
  // handle with it.
  webkit_web_view_try_close(view);
  if (alive.expired())
    return;
  // The page runs this only after it decided about the close: an answer with
  // the window still here means its before-unload kept it open.
  webkit_web_view_evaluate_javascript(view, "0", -1, nullptr, nullptr, nullptr, on_close_probe,
                                      new CloseProbe{alive, this});
}

int GtkWindowHandle::scale() const {
  return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(m_window)));
}

Result<WindowState> GtkWindowHandle::state() const {
  const int factor = scale();
  WindowState state;
  const char* title = gtk_window_get_title(m_window);
  state.title = title ? title : "";
  state.scale_factor = factor;

  int width = 0;
  int height = 0;
  gtk_window_get_size(m_window, &width, &height);
  state.inner_size = scaled_size(width, height, factor);
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(m_window));
  GdkWindowState flags = m_state;
  if (surface) {
    int x = 0;
    int y = 0;
    gdk_window_get_origin(surface, &x, &y);
    state.inner_position = scaled(x, y, factor);
    GdkRectangle frame{};
    gdk_window_get_frame_extents(surface, &frame);
    state.outer_position = scaled(frame.x, frame.y, factor);
    state.outer_size = scaled_size(frame.width, frame.height, factor);
    flags = gdk_window_get_state(surface);
  } else {
    int x = 0;
    int y = 0;
    gtk_window_get_position(m_window, &x, &y);
    state.inner_position = state.outer_position = scaled(x, y, factor);
    state.outer_size = state.inner_size;
  }
  GtkAllocation allocation{};
  gtk_widget_get_allocation(GTK_WIDGET(m_view), &allocation);
  state.webview_position = scaled(allocation.x, allocation.y, factor);
  state.webview_size = scaled_size(allocation.width, allocation.height, factor);

  state.maximized = (flags & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  state.minimized = (flags & GDK_WINDOW_STATE_ICONIFIED) != 0;
  state.fullscreen = (flags & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  state.always_on_top = (flags & GDK_WINDOW_STATE_ABOVE) != 0;
  state.focused = gtk_window_is_active(m_window) != FALSE;
  state.decorated = gtk_window_get_decorated(m_window) != FALSE;
  state.resizable = gtk_window_get_resizable(m_window) != FALSE;
  state.closable = gtk_window_get_deletable(m_window) != FALSE;
  state.visible = gtk_widget_get_visible(GTK_WIDGET(m_window)) != FALSE;
  state.enabled = gtk_widget_get_sensitive(GTK_WIDGET(m_window)) != FALSE;
  state.theme = system_theme();
  return state;
}

Result<std::vector<Monitor>> GtkWindowHandle::monitors() const {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(m_window));
  if (!display)
    return make_error("Couldn't list the monitors: the window has no display");
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  std::vector<Monitor> monitors;
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    if (!monitor)
      continue;
    const int factor = std::max(1, gdk_monitor_get_scale_factor(monitor));
    GdkRectangle geometry{};
    GdkRectangle work_area{};
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &work_area);
    Monitor entry;
    if (const char* model = gdk_monitor_get_model(monitor))
      entry.name = model;
    entry.position = scaled(geometry.x, geometry.y, factor);
    entry.size = scaled_size(geometry.width, geometry.height, factor);
    entry.work_area_position = scaled(work_area.x, work_area.y, factor);
    entry.work_area_size = scaled_size(work_area.width, work_area.height, factor);
    entry.scale_factor = factor;
    // X servers without RandR outputs name no primary; the first one is.
    entry.primary = primary ? monitor == primary : i == 0;
    monitors.push_back(std::move(entry));
  }
  return monitors;
}

Result<PhysicalPosition> GtkWindowHandle::cursor_position() const {
  GdkDevice* pointer = pointer_of(gtk_widget_get_display(GTK_WIDGET(m_window)));
  if (!pointer)
    return make_error("Couldn't read the cursor position: there is no pointer");
  int x = 0;
  int y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  return scaled(x, y, scale());
}

// The page asks once the pointer has moved with the button down; by then the
// button may be up again, and a move started without it would wait for a
// click that nobody meant.
Result<void> GtkWindowHandle::start_dragging() {
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(m_window));
  GdkDevice* pointer = pointer_of(gtk_widget_get_display(GTK_WIDGET(m_window)));
  if (!surface || !pointer)
    return make_error("Couldn't start dragging the window: it is not shown");
  if (m_press_button >= 1 && m_press_button <= 5) {
    GdkModifierType mask{};
    gdk_window_get_device_position(surface, pointer, nullptr, nullptr, &mask);
    const auto held = static_cast<guint>(GDK_BUTTON1_MASK) << (m_press_button - 1);
    if ((static_cast<guint>(mask) & held) == 0)
      return {};
  }
  gtk_window_begin_move_drag(m_window, static_cast<gint>(m_press_button),
                             static_cast<gint>(m_press_x), static_cast<gint>(m_press_y),
                             m_press_time);
  return {};
}

Result<void> GtkWindowHandle::toggle_devtools() {
#ifdef TEVARION_TEST_HOOKS
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(m_view);
  if (webkit_web_inspector_get_web_view(inspector))
    webkit_web_inspector_close(inspector);
  else
    webkit_web_inspector_show(inspector);
  return {};
#else
  return make_error("Developer tools are off in this build");
#endif
}

// GTK reads a text another program owns in pieces between main-loop turns,
// and the page goes on meanwhile, where the engine's own read stops it. A text
// this process copied is answered at once, in one go.
void GtkWindowHandle::read_clipboard_text(std::function<void(Result<std::string>)> done) {
  GtkClipboard* clipboard = gtk_widget_get_clipboard(GTK_WIDGET(m_window), GDK_SELECTION_CLIPBOARD);
  // The callback owns `done`; the window may be gone by the time it runs.
  auto* pending = new std::function<void(Result<std::string>)>(std::move(done));
  gtk_clipboard_request_text(
      clipboard,
      [](GtkClipboard*, const gchar* text, gpointer data) {
        std::unique_ptr<std::function<void(Result<std::string>)>> owned(
            static_cast<std::function<void(Result<std::string>)>*>(data));
        (*owned)(std::string(text ? text : ""));
      },
      pending);
}

// The size in this event is the new one (gtk_window_get_size lags behind).
void GtkWindowHandle::configured(const GdkEventConfigure& event) {
  const int factor = scale();
  if (event.width != m_width || event.height != m_height) {
    m_width = event.width;
    m_height = event.height;
    auto size = scaled_size(m_width, m_height, factor);
    m_sink({m_label, WindowEvent::Kind::Resized, {{"width", size.width}, {"height", size.height}}});
  }
  if (event.x != m_x || event.y != m_y) {
    m_x = event.x;
    m_y = event.y;
    auto position = scaled(m_x, m_y, factor);
    m_sink({m_label, WindowEvent::Kind::Moved, {{"x", position.x}, {"y", position.y}}});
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

// Committed: the old document and whatever it registered are gone.
void GtkWindowHandle::load_changed(WebKitLoadEvent event) {
  if (event != WEBKIT_LOAD_COMMITTED)
    return;
  const char* uri = webkit_web_view_get_uri(m_view);
  m_sink({m_label, WindowEvent::Kind::PageLoaded, {{"uri", uri ? uri : ""}}});
  m_close.new_page();
  // The page that was to answer a close is gone.
  if (m_close.waiting())
    take(m_close.answered());
}

} // namespace shell::gtk
