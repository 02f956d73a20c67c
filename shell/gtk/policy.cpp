#include <cstdio>
#include <cstring>
#include <fmt/format.h>

#include "gtk_shell.h"

namespace shell::gtk {

using support::GObjectPtr;

namespace {

// What may load inside the window: the app itself, its blobs, the built-in PDF
// viewer and inert documents.
bool is_app_page(std::string_view uri) {
  return uri == "tevarion://localhost" || uri.starts_with("tevarion://localhost/");
}

bool is_app_content(std::string_view uri) {
  constexpr std::string_view prefixes[] = {
      "blob:tevarion://localhost/",
      "webkit-pdfjs-viewer://",
      "blob:webkit-pdfjs-viewer://",
      "about:srcdoc",
      "data:",
  };
  if (uri == "about:blank" || is_app_page(uri))
    return true;
  for (auto prefix : prefixes) {
    if (uri.starts_with(prefix))
      return true;
  }
  return false;
}

void open_externally(const char* uri) {
  if (!is_external_scheme(uri))
    return;
  GError* raw = nullptr;
  if (!g_app_info_launch_default_for_uri(uri, nullptr, &raw)) {
    auto error = support::GErrorPtr::adopt(raw);
    std::fprintf(stderr, "tevarion: cannot open a link: %s\n",
                 support::error_text(error.get()).c_str());
  }
}

const char* request_uri(WebKitNavigationAction* action) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  return uri ? uri : "";
}

} // namespace

bool is_external_scheme(std::string_view uri) {
  return uri.starts_with("http://") || uri.starts_with("https://") || uri.starts_with("mailto:") ||
         uri.starts_with("tel:");
}

void open_externally_if_clicked(WebKitNavigationAction* action) {
  if (webkit_navigation_action_is_user_gesture(action))
    open_externally(request_uri(action));
}

bool GtkShell::decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // The only decision that knows whether it is the main frame.
    auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    const char* uri = webkit_uri_response_get_uri(
        webkit_response_policy_decision_get_response(response_decision));
    bool main_frame =
        webkit_response_policy_decision_is_main_frame_main_resource(response_decision);
    std::string_view target = uri ? uri : "";
    if (main_frame && !is_app_page(target)) {
      webkit_policy_decision_ignore(decision);
      return true;
    }
    if (!main_frame && !is_app_content(target)) {
      webkit_policy_decision_ignore(decision);
      return true;
    }
    return false;
  }

  auto* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  std::string_view target = request_uri(action);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    open_externally_if_clicked(action);
    webkit_policy_decision_ignore(decision);
    return true;
  }
  // A file dropped outside a drop zone would replace the app with the file.
  if (target.starts_with("file:")) {
    webkit_policy_decision_ignore(decision);
    return true;
  }
  bool clicked_link =
      webkit_navigation_action_is_user_gesture(action) &&
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  if (!is_app_content(target) && clicked_link) {
    open_externally(std::string(target).c_str());
    webkit_policy_decision_ignore(decision);
    return true;
  }
  return false;
}

namespace {

void on_download_dialog(GtkNativeDialog* dialog, gint response, gpointer) {
  auto* download = WEBKIT_DOWNLOAD(g_object_get_data(G_OBJECT(dialog), "download"));
  if (response == GTK_RESPONSE_ACCEPT) {
    support::GChars uri =
        support::GChars::adopt(gtk_file_chooser_get_uri(GTK_FILE_CHOOSER(dialog)));
    // The dialog has already asked before replacing a file.
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, uri.get());
  } else {
    webkit_download_cancel(download);
  }
  g_object_unref(dialog);
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer window) {
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new("Save File", window ? GTK_WINDOW(window) : nullptr,
                                  GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
  if (suggested && *suggested)
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), suggested);
  g_object_set_data_full(G_OBJECT(dialog), "download", g_object_ref(download), g_object_unref);
  g_signal_connect(dialog, "response", G_CALLBACK(on_download_dialog), nullptr);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  return TRUE;
}

} // namespace

// A download left to the engine would silently replace a file of the same name
// in the Downloads folder; every download asks where to go instead.
void GtkShell::handle_download(WebKitDownload* download) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), m_window);
}

} // namespace shell::gtk
