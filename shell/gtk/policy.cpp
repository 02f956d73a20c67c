/*
 * Turns WebKit's questions about navigations, new windows, responses and downloads into actions.
 * For the first three, the URI, the kind of request and the user's gesture go to
 * navigation_verdict, and the answer is either left to WebKit, dropped, or dropped with the link
 * handed to the desktop's default application. Downloads take a separate path: handle_download
 * hooks the destination signal, which opens a save dialog, and the dialog's later response sets
 * the destination or cancels.
 */
#include <cstdio>

#include "gtk_shell.h"
#include "navigation.h"

namespace shell::gtk {

using support::GObjectPtr;

namespace {

void open_externally(const char* uri) {
  GError* raw = nullptr;
  // On failure GLib allocates the error and the caller must free it, hence the adopt below. A
  // failed launch is only logged, so the navigation is still dropped.
  if (!g_app_info_launch_default_for_uri(uri, nullptr, &raw)) {
    auto error = support::GErrorPtr::adopt(raw);
    std::fprintf(stderr, "tevarion: cannot open a link: %s\n",
                 support::error_text(error.get()).c_str());
  }
}

// The string is borrowed from the action's request, so use it only while the action lives. A null
// URI becomes "" so callers can build a string from it.
const char* request_uri(WebKitNavigationAction* action) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  return uri ? uri : "";
}

// A link click counts only with a user gesture behind it: a link navigation without one gives
// None, and a form the user submits gives Other.
Gesture gesture_of(WebKitNavigationAction* action) {
  if (!webkit_navigation_action_is_user_gesture(action))
    return Gesture::None;
  return webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED
             ? Gesture::LinkClick
             : Gesture::Other;
}

// Carries out a verdict; true when the decision has been made here.
bool apply(WebKitPolicyDecision* decision, NavigationVerdict verdict, const char* uri) {
  switch (verdict) {
  case NavigationVerdict::Allow:
    return false;
  case NavigationVerdict::OpenExternally:
    open_externally(uri);
    break;
  case NavigationVerdict::Refuse:
    break;
  }
  // Reached by both OpenExternally and Refuse, so a link sent to the system does not also load in
  // the view.
  webkit_policy_decision_ignore(decision);
  return true;
}

} // namespace

void open_externally_if_asked(WebKitNavigationAction* action) {
  const char* uri = request_uri(action);
  if (navigation_verdict(NavigationKind::NewWindow, uri, gesture_of(action)) ==
      NavigationVerdict::OpenExternally)
    open_externally(uri);
}

bool GtkShell::decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // The only decision that knows whether it is the main frame.
    auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(response_decision);
    const char* uri = webkit_uri_response_get_uri(response);
    const char* mime_type = webkit_uri_response_get_mime_type(response);
    auto kind = webkit_response_policy_decision_is_main_frame_main_resource(response_decision)
                    ? NavigationKind::MainFrameResponse
                    : NavigationKind::SubFrameResponse;
    // A response carries no navigation action, so the gesture is None and the MIME type is passed
    // instead.
    return apply(
        decision,
        navigation_verdict(kind, uri ? uri : "", Gesture::None, mime_type ? mime_type : ""), uri);
  }
  auto* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  auto kind = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ? NavigationKind::NewWindow
                                                                    : NavigationKind::Action;
  const char* uri = request_uri(action);
  return apply(decision, navigation_verdict(kind, uri, gesture_of(action)), uri);
}

namespace {

void on_download_dialog(GtkNativeDialog* dialog, gint response, gpointer) {
  // The reference the dialog was made with ends with its answer.
  auto owned = GObjectPtr<GtkNativeDialog>::adopt(dialog);
  // Borrowed from the dialog's data, so it stays valid only while owned holds the dialog.
  auto* download = WEBKIT_DOWNLOAD(g_object_get_data(G_OBJECT(dialog), "download"));
  if (response == GTK_RESPONSE_ACCEPT) {
    support::GChars uri =
        support::GChars::adopt(gtk_file_chooser_get_uri(GTK_FILE_CHOOSER(dialog)));
    // The dialog has already asked before replacing a file.
    webkit_download_set_allow_overwrite(download, TRUE);
    // Overwriting must be allowed before this, or WebKit fails the download when the chosen file
    // exists.
    webkit_download_set_destination(download, uri.get());
  } else {
    webkit_download_cancel(download);
  }
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer window) {
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new("Save File", window ? GTK_WINDOW(window) : nullptr,
                                  GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
  if (suggested && *suggested)
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), suggested);
  // The dialog keeps its own reference to the download until it is destroyed, since the answer
  // comes after this handler has returned.
  g_object_set_data_full(G_OBJECT(dialog), "download", g_object_ref(download), g_object_unref);
  g_signal_connect(dialog, "response", G_CALLBACK(on_download_dialog), nullptr);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  // TRUE ends the signal here, with the destination still unset until on_download_dialog runs.
  return TRUE;
}

} // namespace

// A download left to the engine would silently replace a file of the same name
// in the Downloads folder; every download asks where to go instead.
void GtkShell::handle_download(WebKitDownload* download) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), m_window);
}

} // namespace shell::gtk
