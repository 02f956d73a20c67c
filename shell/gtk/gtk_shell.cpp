/*
 * Runs the application's window and web view and carries commands between the page and the router.
 * A message from the page is parsed into an envelope, routed with an origin derived from its
 * token, and answered later, possibly from another thread. Replies return to the main thread
 * through post_to_main and go out as a value, as text, as bytes to fetch, as a fixed set of pieces
 * or as a stream. What is held for the page is kept in maps without locks, touched only on the
 * main thread, and dropped at each page load.
 */
#include "gtk_shell.h"

#include <malloc.h>
#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <fmt/format.h>
#include <iterator>
#include <memory>

#include "asset_serving.h"
#include "bridge_script.h"
#include "reply_form.h"
#include "shell_support/webkit.h"
#include "window.h"

namespace shell::gtk {

using support::GObjectPtr;

namespace {

// Straight from the kernel's generator: a generator library of our own
// would be loaded and seeded at start for this alone.
std::string random_token() {
  // 24 random bytes become a token of 48 hexadecimal digits. The same function makes the ids of
  // held replies.
  std::array<unsigned char, 24> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    // A signal may interrupt the call before any bytes arrive, which is no failure. A short count
    // is kept, and the next turn asks for the remainder.
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      throw std::runtime_error("no secure random source for the bridge token");
    filled += static_cast<std::size_t>(got);
  }
  std::string token;
  // The zero padding keeps two digits per byte, so 0x0a becomes "0a" and the length stays fixed.
  for (unsigned char byte : bytes)
    token += fmt::format("{:02x}", byte);
  return token;
}

// The calling frames are GLib's C code, through which an exception must not pass, so failures are
// logged here. The return value removes the source, so a task runs once.
gboolean run_posted(gpointer data) {
  auto* task = static_cast<std::function<void()>*>(data);
  try {
    (*task)();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tevarion: a main-thread task failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "tevarion: a main-thread task failed\n");
  }
  return G_SOURCE_REMOVE;
}

// GLib calls this when it drops the source, so the function object is freed even if the task did
// not get to run.
void free_posted(gpointer data) {
  delete static_cast<std::function<void()>*>(data);
}

// Start-up (building the context, the first page's assets and commands)
// leaves pages behind that an idle host has no use for; they go once the
// page has had time to settle.
constexpr guint k_release_delay_seconds = 2;

// Requests for a stream's pieces the page keeps out at once.
constexpr std::size_t k_stream_ahead = 3;

// What the first offered piece decided about a reply. At most one of the flags is ever set, and
// neither is taken back.
struct StreamStart {
  bool started = false;
  bool declined = false;
  std::string id;
};

// A page's pending answer; created and destroyed on the main thread.
struct PendingReply {
  // Declared before the page generation, whose initialiser reads it.
  GtkShell* shell;
  support::ScriptMessageReplyPtr reply;
  GObjectPtr<JSCContext> context;
  // Pieces kept for a page that has gone would wait for the next one.
  std::uint64_t page = shell->page_generation();
  // A request made at generation 3 counts as gone once the next page load raises the counter to 4.
  [[nodiscard]] bool page_gone() const { return page != shell->page_generation(); }
};

// Hands a text to the page as a string it parses.
void return_text(WebKitScriptMessageReply* reply, JSCContext* context, std::string_view text) {
  // A NUL stays in the text, so bad JSON is refused there rather than cut
  // short here.
  auto bytes = support::GBytesPtr::adopt(g_bytes_new_static(text.data(), text.size()));
  // The bytes object only borrows the text, so the caller must keep the text alive through this
  // call.
  auto value = GObjectPtr<JSCValue>::adopt(jsc_value_new_string_from_bytes(context, bytes.get()));
  webkit_script_message_reply_return_value(reply, value.get());
}

void return_json(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& json) {
  auto value = GObjectPtr<JSCValue>::adopt(jsc_value_new_from_json(context, json.c_str()));
  if (!value) {
    // The failed parse leaves its exception in the page's context; clearing it keeps it out of
    // later calls.
    jsc_context_clear_exception(context);
    webkit_script_message_reply_return_error_message(reply,
                                                     "The command's reply is not valid JSON");
    return;
  }
  webkit_script_message_reply_return_value(reply, value.get());
}

// A large reply: the page is told how many pieces to ask for (the first is
// the reply with its longest array empty) and where the others go.
void deliver_pieces(const PendingReply& pending, SplitReply split) {
  if (pending.page_gone())
    return;
  std::vector<std::string> pieces;
  // One place more than the split pieces, for the skeleton, which must be piece 0 because the page
  // takes that one as the whole reply. Three split pieces give a count of 4.
  pieces.reserve(split.pieces.size() + 1);
  pieces.push_back(std::move(split.skeleton));
  std::move(split.pieces.begin(), split.pieces.end(), std::back_inserter(pieces));
  const std::size_t count = pieces.size();
  const std::string id = pending.shell->keep_reply_pieces(std::move(pieces));
  return_json(pending.reply.get(), pending.context.get(),
              fmt::format(R"({{"__tevarionPieces":"{}","count":{},"path":{}}})", id, count,
                          split.path_json));
}

// Runs on the main thread, since it may add to the held byte replies. A bytes outcome is stored
// and turned into a small JSON marker with its id, then goes on as an ordinary text value; a
// failure rejects the promise in the page.
void deliver(const PendingReply& pending, ReplyOutcome outcome, ReplyForm form) {
  if (outcome.kind == ReplyOutcome::Kind::Bytes) {
    // The message channel carries only JSON-like values: the page fetches
    // the bytes from the scheme.
    outcome = {ReplyOutcome::Kind::Value,
               pending.shell->keep_byte_reply(std::move(outcome.payload))};
    form = ReplyForm::Text;
  }
  if (outcome.kind == ReplyOutcome::Kind::Failure) {
    webkit_script_message_reply_return_error_message(pending.reply.get(), outcome.payload.c_str());
    return;
  }
  if (form == ReplyForm::Text) {
    return_text(pending.reply.get(), pending.context.get(), outcome.payload);
    return;
  }
  return_json(pending.reply.get(), pending.context.get(), outcome.payload);
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer self) {
  try {
    static_cast<GtkShell*>(self)->handle_message(value, reply);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tevarion: a command message failed: %s\n", e.what());
    webkit_script_message_reply_return_error_message(reply, "The command could not be delivered");
  }
  // Tells the engine that the message is taken, although the reply may be given long after this
  // returns.
  return TRUE;
}

void on_destroy(GtkWidget*, gpointer self) {
  static_cast<GtkShell*>(self)->window_destroyed();
}

void on_view_close(WebKitWebView*, gpointer window) {
  gtk_widget_destroy(GTK_WIDGET(window));
}

// Zoom shortcuts are off: whatever changes the level, it goes back to 1.
void on_zoom_changed(GObject* view, GParamSpec*, gpointer) {
  // Setting the level raises this notification again; the comparison ends the cycle once the level
  // is 1.
  if (webkit_web_view_get_zoom_level(WEBKIT_WEB_VIEW(view)) != 1.0)
    webkit_web_view_set_zoom_level(WEBKIT_WEB_VIEW(view), 1.0);
}

WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer self) {
  // Automation drives the window's existing view instead of opening another. After the window is
  // destroyed this is null.
  return static_cast<GtkShell*>(self)->view();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
  auto info = support::ApplicationInfoPtr::adopt(webkit_application_info_new());
  webkit_application_info_set_name(info.get(), "tevarion");
  const auto& version = static_cast<GtkShell*>(self)->context().package_info.version;
  webkit_application_info_set_version(info.get(), static_cast<guint64>(version.major),
                                      static_cast<guint64>(version.minor),
                                      static_cast<guint64>(version.patch));
  webkit_automation_session_set_application_info(session, info.get());
  static_cast<GtkShell*>(self)->connect_signal(session, "create-web-view",
                                               G_CALLBACK(on_automation_create_view), self);
}

// Only the app's own pages show notifications (alarms); granting them up
// front means the page never has to ask outside a click.
void on_initialize_notification_permissions(WebKitWebContext* context, gpointer) {
  auto app = support::SecurityOriginPtr::adopt(
      webkit_security_origin_new_for_uri(fmt::format("{}/", k_app_origin).c_str()));
  // The list stores the bare pointer, so the origin object has to live until the call below has
  // returned.
  auto allowed = support::GListPtr::adopt(g_list_append(nullptr, app.get()));
  webkit_web_context_initialize_notification_permissions(context, allowed.get(), nullptr);
}

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  // The decision rests on the page the view shows now; before anything is loaded there is no
  // address, and the request is left to the default.
  const char* uri = webkit_web_view_get_uri(view);
  if (!WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request) || !uri || origin_of(uri) != k_app_origin)
    return FALSE; // the engine's default: denied
  webkit_permission_request_allow(request);
  return TRUE;
}

// Own copies of the texts, since the page's notification may be gone when the session bus answers.
struct DesktopNotification {
  std::string app_name;
  std::string title;
  std::string body;
};

void on_notify_sent(GObject* bus, GAsyncResult* result, gpointer) {
  // No notification service on this desktop: the page's own alert still shows.
  GError* raw = nullptr;
  auto reply = support::GVariantPtr::adopt(
      g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &raw));
  auto error = support::GErrorPtr::adopt(raw);
}

void on_session_bus(GObject*, GAsyncResult* result, gpointer data) {
  // Takes ownership before anything can return, so the texts are freed also when there is no bus.
  std::unique_ptr<DesktopNotification> notification(static_cast<DesktopNotification*>(data));
  GError* raw = nullptr;
  auto bus = GObjectPtr<GDBusConnection>::adopt(g_bus_get_finish(result, &raw));
  auto error = support::GErrorPtr::adopt(raw);
  if (!bus)
    return;
  // Actions and hints are sent empty, but the method's signature needs both. g_variant_new
  // consumes the two builders, so they are not cleared here.
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_dbus_connection_call(
      bus.get(), "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
      "org.freedesktop.Notifications", "Notify",
      g_variant_new("(susssasa{sv}i)", notification->app_name.c_str(), 0U, "",
                    notification->title.c_str(), notification->body.c_str(), &actions, &hints, -1),
      nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_notify_sent, nullptr);
}

// Hands a page's notification to the desktop's notification service, without
// waiting for the bus on the main thread.
gboolean on_show_notification(WebKitWebView*, WebKitNotification* notification, gpointer self) {
  const char* title = webkit_notification_get_title(notification);
  const char* body = webkit_notification_get_body(notification);
  auto sent = std::make_unique<DesktopNotification>(
      DesktopNotification{static_cast<GtkShell*>(self)->context().config.identity.product_name,
                          title ? title : "", body ? body : ""});
  // on_session_bus takes it back.
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_session_bus, sent.release());
  // Marks the notification as handled, so the engine does not show one of its own as well.
  return TRUE;
}

} // namespace

// The router is built from the members, because the parameters were already moved from. The token
// is drawn once and stays the same for the shell's life; if no random bytes can be had,
// construction throws. Without a configured content security policy the page policy stays empty.
GtkShell::GtkShell(AppContext context, std::vector<std::unique_ptr<Plugin>> plugins,
                   InvokeHandler handler, SetupHook setup, LaunchOptions options)
    : m_context(std::move(context)), m_plugins(std::move(plugins)),
      m_router(m_context.capabilities, m_plugins, std::move(handler)), m_setup(std::move(setup)),
      m_options(options), m_token(random_token()),
      m_page_policy(
          m_context.config.security.csp
              ? page_security_policy(*m_context.config.security.csp, m_context.assets.global_hashes)
              : std::string{}) {}

GtkShell::~GtkShell() {
  // Signal handlers and the timer carry a bare pointer to this object, so both are cut off before
  // the members go.
  m_signals.disconnect_all();
  if (m_release_source != 0)
    g_source_remove(m_release_source);
}

void GtkShell::release_startup_memory() {
  // The timer source ends itself after this call. Forgetting its id keeps the destructor from
  // removing a source that no longer exists, and lets a later page load start a new delay.
  m_release_source = 0;
  // The allocator keeps what start-up freed unless asked.
  malloc_trim(0);
  m_context.assets.release_pages();
}

// Goes through the plug-ins in list order and stops at the first failure, so the ones after it are
// not initialized. The error names the plug-in.
Result<void> GtkShell::initialize_plugins() {
  for (auto& plugin : m_plugins) {
    auto initialized = plugin->initialize(*this);
    if (!initialized.ok())
      return make_error(fmt::format("plugin {} failed to initialize: {}", plugin->name(),
                                    initialized.error().message));
  }
  return {};
}

// There is one handle at most, so a label other than its own, or a call after the window is
// destroyed, gives null.
Window* GtkShell::window(std::string_view label) {
  if (m_window_handle && m_window_handle->label() == label)
    return m_window_handle.get();
  return nullptr;
}

void GtkShell::post_to_main(std::function<void()> task) {
  // GLib carries only a pointer, so the task moves to the heap and free_posted deletes it. On the
  // thread that owns the main context the task runs before this function returns. From other
  // threads it is queued at one fixed priority, so tasks posted from one thread run in the order
  // they were posted; the reply streams depend on that.
  auto* posted = new std::function<void()>(std::move(task));
  // While no loop owns the context (start-up), invoking would run the task
  // right on the calling thread, which may be any thread: queue it instead.
  if (g_main_context_is_owner(g_main_context_default()))
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_posted, posted, free_posted);
  else
    g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, posted, free_posted);
}

std::filesystem::path GtkShell::config_dir() const {
  return std::filesystem::path(g_get_user_config_dir()) / m_context.config.identity.identifier;
}

std::filesystem::path GtkShell::data_dir() const {
  return std::filesystem::path(g_get_user_data_dir()) / m_context.config.identity.identifier;
}

// Drops the script silently when the label does not match, the window is gone or the view shows
// something other than the app. No callback is passed to the engine, so neither a result nor a
// script error is reported back.
void GtkShell::evaluate_in_page(std::string_view window_label, std::string script) {
  if (!m_view || !m_window_handle || m_window_handle->label() != window_label)
    return;
  const char* uri = webkit_web_view_get_uri(m_view);
  if (!uri || !is_app_uri(uri))
    return;
  webkit_web_view_evaluate_javascript(m_view, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Listeners are called in the order they were added and stay for the shell's life, so what they
// capture must last as long.
void GtkShell::on_window_event(std::function<void(const WindowEvent&)> listener) {
  m_window_listeners.push_back(std::move(listener));
}

void GtkShell::exit(int code) {
  m_exit_code = code;
  // Inside the loop, quitting lets run() return the code to its caller. Before the loop there is
  // nothing to quit, so the process ends here, without unwinding the callers' stack.
  if (m_loop_running) {
    gtk_main_quit();
    return;
  }
  std::fflush(nullptr);
  std::exit(code);
}

// Creates the configured windows first, so that the setup hook can find them and post scripts or
// tasks. A failure in either step returns 101 without entering the loop; otherwise the result is
// the code given to exit(), once the loop has ended.
int GtkShell::run() {
  for (const auto& config : m_context.config.windows) {
    if (!config.create)
      continue;
    auto created = create_window(config);
    if (!created.ok()) {
      std::fprintf(stderr, "tevarion: cannot create window %s: %s\n", config.label.c_str(),
                   created.error().message.c_str());
      return 101;
    }
  }
  if (m_setup) {
    auto ready = m_setup(*this);
    if (!ready.ok()) {
      std::fprintf(stderr, "tevarion: setup failed: %s\n", ready.error().message.c_str());
      return 101;
    }
  }
  // Set around the loop because exit() and window_destroyed() use it to decide whether there is a
  // loop to quit.
  m_loop_running = true;
  gtk_main();
  m_loop_running = false;
  return m_exit_code;
}

void GtkShell::window_destroyed() {
  // The pointers are cleared so that later calls, such as a script for the page or the origin of a
  // late command, see that there is no view instead of touching a destroyed widget.
  m_window = nullptr;
  m_view = nullptr;
  m_window_handle.reset();
  if (m_loop_running)
    gtk_main_quit();
}

// Builds the window from the inside out: storage, web context with the app's scheme, bridge, view,
// then the GTK window and its signals. The page is loaded last, because it needs the scheme to be
// fetched, the bridge at document start and the window handle for its events.
Result<void> GtkShell::create_window(const WindowConfig& config) {
  auto data_root = data_dir() / "webview";
  auto cache_root = std::filesystem::path(g_get_user_cache_dir()) /
                    m_context.config.identity.identifier / "webview";
  auto data_manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(
      webkit_website_data_manager_new("base-data-directory", data_root.c_str(),
                                      "base-cache-directory", cache_root.c_str(), nullptr));
  // An incognito window gets a manager that keeps its data in memory, in place of the one with
  // directories on disk.
  if (config.incognito)
    data_manager =
        GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new_ephemeral());
  auto web_context = GObjectPtr<WebKitWebContext>::adopt(
      webkit_web_context_new_with_website_data_manager(data_manager.get()));
  install_scheme(web_context.get());
  connect_signal(web_context.get(), "initialize-notification-permissions",
                 G_CALLBACK(on_initialize_notification_permissions), nullptr);
  connect_signal(web_context.get(), "download-started",
                 G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer self) {
                   static_cast<GtkShell*>(self)->handle_download(download);
                 }),
                 this);
  if (m_options.automation) {
    webkit_web_context_set_automation_allowed(web_context.get(), TRUE);
    connect_signal(web_context.get(), "automation-started", G_CALLBACK(on_automation_started),
                   this);
  }

  auto content_manager =
      GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  install_bridge(content_manager.get());

  // Timers start sounds (alarms), which the default policy would hold back.
  auto policies = GObjectPtr<WebKitWebsitePolicies>::adopt(
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
  // These properties can be given only when the view is constructed, so everything they refer to
  // has to be ready by now.
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context.get(), "user-content-manager",
                   content_manager.get(), "website-policies", policies.get(),
                   "is-controlled-by-automation", m_options.automation ? TRUE : FALSE, nullptr));

  WebKitSettings* settings = webkit_web_view_get_settings(view);
  // The pages are forms, tables and charts: software rendering starts a
  // third faster and needs no working GL driver.
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_javascript(settings, config.javascript_disabled ? FALSE : TRUE);
#ifdef TEVARION_TEST_HOOKS
  webkit_settings_set_enable_developer_extras(settings, TRUE);
#else
  webkit_settings_set_enable_developer_extras(settings, FALSE);
#endif
  if (config.user_agent)
    webkit_settings_set_user_agent(settings, config.user_agent->c_str());

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), config.title.c_str());
  // GTK takes whole pixels, so a fractional size is cut: 800.5 becomes 800.
  gtk_window_set_default_size(GTK_WINDOW(window), static_cast<int>(config.width),
                              static_cast<int>(config.height));
  gtk_window_set_decorated(GTK_WINDOW(window), config.decorations ? TRUE : FALSE);
  gtk_window_set_resizable(GTK_WINDOW(window), config.resizable ? TRUE : FALSE);
  gtk_window_set_deletable(GTK_WINDOW(window), config.closable ? TRUE : FALSE);
  gtk_window_set_keep_above(GTK_WINDOW(window), config.always_on_top ? TRUE : FALSE);
  gtk_window_set_keep_below(GTK_WINDOW(window), config.always_on_bottom ? TRUE : FALSE);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), config.skip_taskbar ? TRUE : FALSE);
  gtk_window_set_accept_focus(GTK_WINDOW(window), config.focusable ? TRUE : FALSE);
  if (config.center)
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  // A position counts only when both coordinates are given.
  if (config.x && config.y)
    gtk_window_move(GTK_WINDOW(window), static_cast<int>(*config.x), static_cast<int>(*config.y));
  const Image& icon = m_context.default_window_icon;
  // Four bytes per pixel: a 32 by 32 icon must have exactly 4096. With fewer, the pixbuf would
  // read past the end of the data; an icon that does not match is left out.
  if (icon.rgba.size() == static_cast<std::size_t>(icon.width) * icon.height * 4 &&
      icon.width > 0) {
    // The pixbuf refers to the pixels without copying them, so they must stay in the context
    // unchanged. A row is width times 4 bytes, 128 for a width of 32.
    auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_data(
        icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
        static_cast<int>(icon.height), static_cast<int>(icon.width * 4), nullptr, nullptr));
    gtk_window_set_icon(GTK_WINDOW(window), pixbuf.get());
  }

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  connect_signal(window, "destroy", G_CALLBACK(on_destroy), this);
  // This handler gets the window, not the shell: closing from the page destroys the window, and
  // its destroy signal then informs the shell.
  connect_signal(view, "close", G_CALLBACK(on_view_close), window);
  connect_signal(view, "notify::zoom-level", G_CALLBACK(on_zoom_changed), nullptr);
  connect_signal(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
  connect_signal(view, "show-notification", G_CALLBACK(on_show_notification), this);
  connect_signal(view, "decide-policy",
                 G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision,
                                WebKitPolicyDecisionType type, gpointer self) -> gboolean {
                   return static_cast<GtkShell*>(self)->decide_policy(decision, type) ? TRUE
                                                                                      : FALSE;
                 }),
                 this);
  connect_signal(
      view, "create",
      G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction* action, gpointer) -> GtkWidget* {
        open_externally_if_asked(action);
        // Returning null opens no second web view for a link or script that asks for a new window.
        return nullptr;
      }),
      nullptr);
  connect_signal(
      view, "drag-data-received",
      G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint,
                     gpointer self) { static_cast<GtkShell*>(self)->handle_drag_data(data); }),
      this);
  connect_signal(
      view, "drag-drop",
      G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer self) -> gboolean {
        static_cast<GtkShell*>(self)->handle_drag_drop();
        // Lets the signal go on to the engine's own handler, so the page still gets its drop
        // event.
        return FALSE;
      }),
      this);

  // Set before the handle exists and before the load starts, so an event raised by either already
  // finds the view.
  m_window = window;
  m_view = view;
  m_window_handle = std::make_unique<GtkWindowHandle>(
      config.label, window, view, [this](const WindowEvent& event) {
        // Byte replies the previous page never fetched are of no use now.
        if (event.kind == WindowEvent::Kind::PageLoaded) {
          // The maps are emptied and the generation is raised together. A command of the previous
          // page that answers later sees the new number and stores no pieces and opens no stream
          // for this page.
          m_byte_replies.clear();
          m_reply_pieces.clear();
          ++m_page_generation;
          // One timer at a time: a page loaded while it is pending does not put the release off.
          if (m_release_source == 0)
            m_release_source = g_timeout_add_seconds_full(
                G_PRIORITY_LOW, k_release_delay_seconds,
                +[](gpointer self) -> gboolean {
                  static_cast<GtkShell*>(self)->release_startup_memory();
                  return G_SOURCE_REMOVE;
                },
                this, nullptr);
        }
        // The application's listeners run after the shell's own clean-up, so they see the state of
        // the new page.
        for (const auto& listener : m_window_listeners)
          listener(event);
      });

  webkit_web_view_load_uri(view, fmt::format("{}/{}", k_app_origin, config.url).c_str());
  if (config.visible) {
    gtk_widget_show_all(window);
    if (config.maximized)
      gtk_window_maximize(GTK_WINDOW(window));
    if (config.focus)
      gtk_window_present(GTK_WINDOW(window));
  }
  return {};
}

#ifdef TEVARION_TEST_HOOKS
namespace {
// Test builds point the vendor addresses at loopback fakes: a JSON object of
// name → address in TEVARION_TEST_VENDOR_URLS, frozen before any page script.
std::string test_vendor_urls_script() {
  const char* raw = g_getenv("TEVARION_TEST_VENDOR_URLS");
  // Unset and empty both add nothing to the page script.
  if (!raw || !*raw)
    return {};
  auto parsed = parse_json(raw);
  if (!parsed.is_object()) {
    std::fprintf(stderr, "TEVARION_TEST_VENDOR_URLS is not a JSON object; ignored\n");
    return {};
  }
  // Doubled braces come out as single ones; the one plain pair takes the object. It is written out
  // again from the parsed value, so only well-formed JSON gets into the script.
  return fmt::format("\nObject.defineProperty(window, \"__TEVARION_TEST_VENDOR_URLS__\", "
                     "{{ value: Object.freeze({}) }});\n",
                     parsed.dump());
}

// Where the pages of a test build put what the tests reach into (the pending
// writes a close flushes).
constexpr std::string_view k_test_hooks_script =
    "\nObject.defineProperty(window, \"__TEVARION_TEST_HOOKS__\", { value: {} });\n";
} // namespace
#endif

void GtkShell::install_bridge(WebKitUserContentManager* manager) {
  // The signal is connected before the handler is registered, so no message can arrive without a
  // receiver. The detail after the double colon limits it to this handler's messages.
  connect_signal(manager,
                 fmt::format("script-message-with-reply-received::{}", k_message_handler).c_str(),
                 G_CALLBACK(on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, k_message_handler,
                                                                         nullptr);
  // The bridge comes first in the combined script, so the plug-ins' scripts can already use its
  // object when they run.
  std::string source = bridge_script(m_token);
  for (const auto& plugin : m_plugins) {
    auto extra = plugin->page_script();
    if (!extra.empty()) {
      // Starts each addition on a fresh line, so a line comment at the end of one script cannot
      // swallow the start of the next.
      source += '\n';
      source += extra;
    }
  }
#ifdef TEVARION_TEST_HOOKS
  source += test_vendor_urls_script();
  source += k_test_hooks_script;
#endif
  // Only the app's own top frame gets the bridge and its token.
  const std::string allowed = fmt::format("{}/*", k_app_origin);
  // The engine reads this array up to the null pointer.
  const char* allow_list[] = {allowed.c_str(), nullptr};
  auto script = support::UserScriptPtr::adopt(
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr));
  webkit_user_content_manager_add_script(manager, script.get());
}

// Takes one message from the page. Piece requests are answered from what is already held; other
// names go to the router with a Reply made of two sinks: one takes pieces while the command is
// still producing, the other takes the final outcome. The sinks may run on another thread, so they
// choose the form there and post what touches the page or the maps to the main thread.
void GtkShell::handle_message(JSCValue* value, WebKitScriptMessageReply* reply) {
  if (!jsc_value_is_string(value)) {
    webkit_script_message_reply_return_error_message(reply,
                                                     std::string(k_malformed_message_text).c_str());
    return;
  }
  support::GChars text = support::GChars::adopt(jsc_value_to_string(value));
  // If the conversion gives no text, an empty string is parsed instead, so the parser has no null
  // to deal with.
  auto envelope = parse_envelope(text.get() ? text.get() : "");
  if (!envelope.ok()) {
    webkit_script_message_reply_return_error_message(reply, envelope.error().message.c_str());
    return;
  }
  if (envelope->name == k_reply_piece_command) {
    // These requests bypass the router, so the token is checked in serve_reply_piece and not
    // through the origin.
    serve_reply_piece(*envelope, jsc_value_get_context(value), reply);
    return;
  }
  // Shared because both sinks and the tasks they post use it, and it has to outlive this handler
  // until the answer is given.
  auto pending = std::make_shared<PendingReply>(
      PendingReply{this, support::ScriptMessageReplyPtr::borrow(reply),
                   GObjectPtr<JSCContext>::borrow(jsc_value_get_context(value))});
  // Both sinks run on the thread that answers, one after the other.
  auto stream = std::make_shared<StreamStart>();
  // True means the piece was taken and its string emptied. False leaves the piece with the
  // command, which then has to deliver everything in the final outcome; having declined once, the
  // sink refuses further pieces too.
  Reply::PieceSink pieces = [this, pending, stream](std::string& piece) {
    if (stream->declined)
      return false;
    if (!stream->started) {
      // Rows of few large values go faster whole, as a value.
      if (reply_form(piece) == ReplyForm::Value) {
        stream->declined = true;
        return false;
      }
      // Set here at once, while opening the stream is only posted. The next call and the final
      // outcome thus know about the stream, and their own tasks are posted after the one that
      // opens it.
      stream->started = true;
      stream->id = random_token();
      post_to_main([pending, id = stream->id] {
        if (pending->page_gone())
          return; // its pieces find no stream and go
        // The stream is opened before the page learns its id, so the first requests find it.
        pending->shell->open_reply_stream(id, k_stream_ahead);
        return_json(pending->reply.get(), pending->context.get(),
                    fmt::format(R"({{"__tevarionStream":"{}","ahead":{}}})", id, k_stream_ahead));
      });
    }
    post_to_main([this, id = stream->id, piece = std::move(piece)]() mutable {
      add_stream_piece(id, std::move(piece));
    });
    // A moved-from string has no defined content, so it is emptied explicitly for the caller.
    piece.clear();
    return true;
  };
  // The pending reply is only ever touched on the main thread, where the last
  // copy of it lets the page's reply go.
  Reply answer(
      [this, pending = std::move(pending), stream](ReplyOutcome outcome) mutable {
        // Once a stream has begun, the page holds its marker as the answer, so the outcome can
        // only end the stream: a value becomes the last piece, a failure its error.
        if (stream->started) {
          post_to_main([this, pending = std::move(pending), id = stream->id,
                        outcome = std::move(outcome)]() mutable {
            end_reply_stream(id, std::move(outcome));
          });
          return;
        }
        // Chosen here, off the main thread when the command answers from a task.
        const ReplyForm form = outcome.kind == ReplyOutcome::Kind::Value
                                   ? reply_form(outcome.payload)
                                   : ReplyForm::Text;
        if (form == ReplyForm::Text && outcome.kind == ReplyOutcome::Kind::Value) {
          // Cutting up a long text is done on the answering thread as well. If there is nothing to
          // split, the reply goes on as one text.
          auto split = split_json_reply(outcome.payload, k_reply_piece_bytes);
          if (split) {
            post_to_main([pending = std::move(pending), split = std::move(*split)]() mutable {
              deliver_pieces(*pending, std::move(split));
            });
            return;
          }
        }
        post_to_main([pending = std::move(pending), outcome = std::move(outcome), form]() mutable {
          deliver(*pending, std::move(outcome), form);
        });
      },
      std::move(pieces));
  route_call(std::move(envelope.value()), std::nullopt, std::move(answer));
}

// Messages carry no origin: only our own top-frame script knows the token,
// and it counts only while the view shows the app.
std::string GtkShell::origin_for(std::string_view token) const {
  const char* view_uri = m_view ? webkit_web_view_get_uri(m_view) : nullptr;
  // "null" is how an opaque origin is written, so a wrong token or a missing page cannot pass for
  // the app's own origin.
  if (token != m_token || !view_uri)
    return "null";
  return origin_of(view_uri);
}

// Commands from messages come here without a body. The window and its one web view share a label,
// which is empty once the window is gone. The origin is worked out now, at the time of the call,
// so a navigation while the command runs does not change it.
void GtkShell::route_call(Envelope envelope, std::optional<std::string> body, Reply reply) {
  std::string label = m_window_handle ? std::string(m_window_handle->label()) : "";
  CommandCall call{.name = std::move(envelope.name),
                   .args_json = std::move(envelope.args_json),
                   .headers = std::move(envelope.headers),
                   .window_label = label,
                   .webview_label = label,
                   .origin = origin_for(envelope.token),
                   .grants = {},
                   .reply = std::move(reply),
                   .body = std::move(body)};
  m_router.route(*this, std::move(call));
}

// Returns the marker as JSON, for instance {"__tevarionBytes":"<id>"}, which makes the page fetch
// the bytes. They wait until take_byte_reply hands them over or the next page load clears them.
std::string GtkShell::keep_byte_reply(std::string bytes) {
  std::string id = random_token();
  m_byte_replies[id] = std::move(bytes);
  return nlohmann::json{{"__tevarionBytes", id}}.dump();
}

std::string GtkShell::keep_reply_pieces(std::vector<std::string> pieces) {
  std::string id = random_token();
  // Counted before the vector is moved away. The count goes down with each piece handed out, and
  // the entry goes when it reaches 0.
  const std::size_t count = pieces.size();
  HeldPieces held;
  held.pieces = std::move(pieces);
  held.left = count;
  m_reply_pieces[id] = std::move(held);
  return id;
}

// Each piece is handed out once; the last one lets the reply go.
void GtkShell::serve_reply_piece(const Envelope& envelope, JSCContext* context,
                                 WebKitScriptMessageReply* reply) {
  const auto refuse = [reply](const char* text) {
    webkit_script_message_reply_return_error_message(reply, text);
  };
  if (envelope.token != m_token)
    return refuse(std::string(k_malformed_message_text).c_str());
  // Parsing without exceptions turns bad JSON into a discarded value, which is not an object and
  // is refused with the other malformed requests.
  auto args = nlohmann::json::parse(envelope.args_json, nullptr, false);
  const auto id = args.is_object() ? args.find("id") : args.end();
  const auto index = args.is_object() ? args.find("index") : args.end();
  // The test for an object comes first, so the two iterators are not followed for other values.
  // Requiring an unsigned number refuses an index of -1 before it is used as a size.
  if (!args.is_object() || id == args.end() || !id->is_string() || index == args.end() ||
      !index->is_number_unsigned())
    return refuse(std::string(k_malformed_message_text).c_str());
  auto found = m_reply_pieces.find(id->get<std::string>());
  const auto at = index->get<std::size_t>();
  // A stream may be asked for pieces it does not have yet, so it is answered by rules of its own;
  // a fixed reply has all its pieces from the start.
  if (found != m_reply_pieces.end() && found->second.stream) {
    const std::string key = found->first; // the entry may go while answering
    return answer_stream_piece(key, at, reply, context);
  }
  if (found == m_reply_pieces.end() || at >= found->second.pieces.size() ||
      found->second.pieces[at].empty())
    return refuse("The command's reply is no longer held");
  const std::string piece = std::move(found->second.pieces[at]);
  if (--found->second.left == 0)
    m_reply_pieces.erase(found);
  return_text(reply, context, piece);
}

void GtkShell::open_reply_stream(const std::string& id, std::size_t ahead) {
  HeldPieces held;
  held.stream = true;
  held.open = true;
  // The page keeps this many requests out and stops each one at its first null, so that many nulls
  // are owed. With 5 pieces and 3 requests ahead it asks for 0 to 7 and gets null for 5, 6 and 7.
  held.ends_left = ahead;
  m_reply_pieces[id] = std::move(held);
}

void GtkShell::add_stream_piece(const std::string& id, std::string piece) {
  auto found = m_reply_pieces.find(id);
  if (found == m_reply_pieces.end())
    return; // a page that has gone
  found->second.pieces.push_back(std::move(piece));
  ++found->second.left;
  // The list is emptied first, because a request that is still too early is put back into it while
  // this loop runs. If 2, 3 and 4 were waiting and piece 2 arrives, 2 is answered and the others
  // wait again.
  auto waiting = std::exchange(found->second.waiting, {});
  for (auto& each : waiting)
    answer_stream_piece(id, each.index, each.reply.get(), each.context.get());
}

void GtkShell::end_reply_stream(const std::string& id, ReplyOutcome outcome) {
  auto found = m_reply_pieces.find(id);
  if (found == m_reply_pieces.end())
    return;
  HeldPieces& held = found->second;
  // Closed before the waiting requests are tried again, so those past the last piece now get null
  // instead of waiting on.
  held.open = false;
  if (outcome.kind == ReplyOutcome::Kind::Value) {
    held.pieces.push_back(std::move(outcome.payload));
    ++held.left;
  } else {
    // A failure's text goes to the page as it is. Bytes cannot continue a JSON array, so that
    // outcome is reported as an invalid reply; in both cases the pieces not yet fetched are
    // dropped.
    held.failure = outcome.kind == ReplyOutcome::Kind::Failure
                       ? std::move(outcome.payload)
                       : std::string("The command's reply is not valid JSON");
    held.pieces.clear();
    held.left = 0;
  }
  auto waiting = std::exchange(held.waiting, {});
  // In order of index, so the last piece goes out before any null. The page treats a piece that
  // arrives after a null as an error.
  std::sort(waiting.begin(), waiting.end(),
            [](const WaitingPiece& a, const WaitingPiece& b) { return a.index < b.index; });
  // Works from the moved-out list and the id, not the entry, which an answer may erase; each call
  // looks it up again.
  for (auto& each : waiting)
    answer_stream_piece(id, each.index, each.reply.get(), each.context.get());
}

// Each piece is handed out once; past the last the page is told "null". A
// stream goes once every piece and every "null" owed was handed out; a failed
// one stays, small, until the next page, for requests still on their way.
void GtkShell::answer_stream_piece(const std::string& id, std::size_t index,
                                   WebKitScriptMessageReply* reply, JSCContext* context) {
  auto found = m_reply_pieces.find(id);
  if (found == m_reply_pieces.end()) {
    webkit_script_message_reply_return_error_message(reply,
                                                     "The command's reply is no longer held");
    return;
  }
  HeldPieces& held = found->second;
  if (held.failure) {
    webkit_script_message_reply_return_error_message(reply, held.failure->c_str());
    return;
  }
  if (index < held.pieces.size()) {
    // An empty string marks a piece that was already handed out.
    if (held.pieces[index].empty()) {
      webkit_script_message_reply_return_error_message(reply,
                                                       "The command's reply is no longer held");
      return;
    }
    // Clearing after the move makes that mark certain, since the move alone does not promise an
    // empty string.
    const std::string piece = std::move(held.pieces[index]);
    held.pieces[index].clear();
    --held.left;
    return_text(reply, context, piece);
  } else if (held.open) {
    // Not produced yet: the request is parked with its reply and context until a piece arrives or
    // the stream ends.
    held.waiting.push_back(WaitingPiece{index, support::ScriptMessageReplyPtr::borrow(reply),
                                        GObjectPtr<JSCContext>::borrow(context)});
    return;
  } else {
    // The JSON text null, which ends this line of requests in the page. The check below keeps the
    // unsigned counter from wrapping if more requests come than were owed.
    return_text(reply, context, "null");
    if (held.ends_left > 0)
      --held.ends_left;
  }
  // All three conditions are needed: an open stream may still grow, a held piece may still be
  // fetched, and a request still on its way must find the stream to get its null and not an error.
  if (!held.open && held.left == 0 && held.ends_left == 0)
    m_reply_pieces.erase(found);
}

// Hands the bytes over once: they are moved out before the entry is erased, and a second fetch or
// an unknown id gives nothing.
std::optional<std::string> GtkShell::take_byte_reply(std::string_view id) {
  auto found = m_byte_replies.find(std::string(id));
  if (found == m_byte_replies.end())
    return std::nullopt;
  std::string bytes = std::move(found->second);
  m_byte_replies.erase(found);
  return bytes;
}

} // namespace shell::gtk
