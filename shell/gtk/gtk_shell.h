#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "envelope.h"
#include "router.h"
#include "shell/app.h"
#include "shell/builder.h"
#include "shell/context.h"
#include "shell/plugin.h"
#include "shell_support/glib.h"
#include "shell_support/webkit.h"

namespace shell::gtk {

struct DroppedFile {
  std::filesystem::path path;
  std::string name;
  std::string mime_type;
  std::uint64_t size = 0;
  std::int64_t modified_ms = 0;
};

class GtkWindowHandle;

// Hands an http(s), mailto or tel link the user asked for in a new window to
// the system's handler.
void open_externally_if_asked(WebKitNavigationAction* action);

// The application on GTK 3 + WebKitGTK: one window, one web view.
class GtkShell final : public App, public RunningApp {
public:
  GtkShell(AppContext context, std::vector<std::unique_ptr<Plugin>> plugins, InvokeHandler handler,
           SetupHook setup, LaunchOptions options);
  ~GtkShell() override;
  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;

  Result<void> initialize_plugins();

  // App
  [[nodiscard]] const AppContext& context() const override { return m_context; }
  [[nodiscard]] Window* window(std::string_view label) override;
  void post_to_main(std::function<void()> task) override;
  [[nodiscard]] std::filesystem::path config_dir() const override;
  [[nodiscard]] std::filesystem::path data_dir() const override;
  void exit(int code) override;
  void evaluate_in_page(std::string_view window_label, std::string script) override;
  void on_window_event(std::function<void(const WindowEvent&)> listener) override;

  // RunningApp
  int run() override;

  // Signal handlers (trampolines live in the .cpp files).
  void handle_message(JSCValue* value, WebKitScriptMessageReply* reply);
  void handle_scheme_request(WebKitURISchemeRequest* request);
  bool decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
  void handle_drag_data(GtkSelectionData* data);
  void handle_drag_drop();
  void handle_download(WebKitDownload* download);
  void window_destroyed();
  // Hands back the heap start-up freed and the embedded assets' pages.
  void release_startup_memory();

  void route_call(Envelope envelope, std::optional<std::string> body, Reply reply);
  // Byte replies wait here until the page fetches them, once.
  std::string keep_byte_reply(std::string bytes);
  std::optional<std::string> take_byte_reply(std::string_view id);
  // The pieces of a large reply wait here until the page asks for each, once.
  std::string keep_reply_pieces(std::vector<std::string> pieces);
  // A reply whose pieces come while it is still being made: the page asks
  // for them by index, a few ahead, and is told "null" past the last.
  void open_reply_stream(const std::string& id, std::size_t ahead);
  void add_stream_piece(const std::string& id, std::string piece);
  void end_reply_stream(const std::string& id, ReplyOutcome outcome);
  // Counts the pages the view has committed.
  [[nodiscard]] std::uint64_t page_generation() const { return m_page_generation; }

  // Connects a handler that is cut when the shell goes.
  gulong connect_signal(gpointer instance, const char* signal, GCallback callback, gpointer data) {
    return m_signals.connect(instance, signal, callback, data);
  }

  [[nodiscard]] WebKitWebView* view() const { return m_view; }
  [[nodiscard]] GtkWidget* gtk_window() const { return m_window; }

private:
  Result<void> create_window(const WindowConfig& config);
  void install_scheme(WebKitWebContext* web_context);
  void install_bridge(WebKitUserContentManager* manager);
  [[nodiscard]] std::string origin_for(std::string_view token) const;
  void handle_ipc_request(WebKitURISchemeRequest* request);
  void serve_byte_reply(WebKitURISchemeRequest* request, std::string_view id);
  void serve_reply_piece(const Envelope& envelope, JSCContext* context,
                         WebKitScriptMessageReply* reply);
  void serve_drop_list(WebKitURISchemeRequest* request);
  void serve_dropped_file(WebKitURISchemeRequest* request, std::string_view drop_id,
                          std::size_t index);

  AppContext m_context;
  std::vector<std::unique_ptr<Plugin>> m_plugins;
  Router m_router;
  SetupHook m_setup;
  LaunchOptions m_options;
  std::string m_token;
  // The policy every page is served with, its inline-script digests added.
  std::string m_page_policy;
  int m_exit_code = 0;
  bool m_loop_running = false;

  GtkWidget* m_window = nullptr;
  WebKitWebView* m_view = nullptr;
  std::unique_ptr<GtkWindowHandle> m_window_handle;
  std::vector<std::function<void(const WindowEvent&)>> m_window_listeners;

  std::unordered_map<std::string, std::string> m_byte_replies;
  struct WaitingPiece {
    std::size_t index;
    support::ScriptMessageReplyPtr reply;
    support::GObjectPtr<JSCContext> context;
  };
  struct HeldPieces {
    std::vector<std::string> pieces;
    std::size_t left = 0; // pieces not yet handed out
    // A stream's alone.
    bool stream = false;
    bool open = false;
    std::optional<std::string> failure;
    std::size_t ends_left = 0; // "null" answers owed before it goes
    std::vector<WaitingPiece> waiting;
  };
  // Answers one request for a piece of a stream now, or keeps it for later.
  void answer_stream_piece(const std::string& id, std::size_t index,
                           WebKitScriptMessageReply* reply, JSCContext* context);
  std::unordered_map<std::string, HeldPieces> m_reply_pieces;
  std::uint64_t m_page_generation = 0;
  std::vector<DroppedFile> m_hovered_files;
  std::vector<DroppedFile> m_dropped_files;
  std::string m_drop_id;
  guint m_release_source = 0; // the pending release_startup_memory, or 0
  support::SignalConnections m_signals;
};

} // namespace shell::gtk
