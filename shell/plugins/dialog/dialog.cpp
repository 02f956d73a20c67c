/*
 * Shows GTK message, open and save dialogs for a page and answers its call with the outcome.
 * invoke() reads the arguments and starts a dialog without waiting for it; the call's Reply moves
 * into data tied to the dialog's "response" signal. For file dialogs the response handler turns
 * the chosen names into paths, and answer() records them in the shared PickedPaths before it
 * resolves the call. initialize() has to run first, because it creates that store and invoke()
 * rejects without it.
 */
#include <gtk/gtk.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/plugins.h"
#include "shell/runtime.h"
#include "shell_fs/picked_paths.h"
#include "shell_support/glib.h"

namespace shell::dialog {

namespace {

namespace stdfs = std::filesystem;
using support::GObjectPtr;

enum class Command : std::uint8_t { Message, Open, Save };
enum class Choice : std::uint8_t { Single, Multiple };

// has_command() and invoke() both use this lookup, so the names they accept cannot drift apart.
std::optional<Command> command_of(std::string_view name) {
  if (name == "message")
    return Command::Message;
  if (name == "open")
    return Command::Open;
  if (name == "save")
    return Command::Save;
  return std::nullopt;
}

struct Filter {
  std::string name;
  std::vector<std::string> extensions;
};

// Absent or null arguments keep these defaults: one file, with the dialog's own title and no
// filters.
struct FileOptions {
  std::optional<std::string> default_path;
  std::vector<Filter> filters;
  std::optional<std::string> title;
  bool directory = false;
  bool multiple = false;
};

Result<FileOptions> file_options_of(const CommandCall& call) {
  SHELL_TRY_ASSIGN(const nlohmann::json* args, call.args());
  // Accepts the options at the top level or under "options".
  auto nested = args->find("options");
  // An "options" that is missing or not an object, such as null, is passed over and the top level
  // is read instead.
  const nlohmann::json& source = nested != args->end() && nested->is_object() ? *nested : *args;
  // get() throws on a wrong type and at() on a missing key, such as a filter without "extensions".
  // The catch below turns either into an argument error for the page.
  try {
    FileOptions options;
    if (auto it = source.find("defaultPath"); it != source.end() && !it->is_null())
      options.default_path = it->get<std::string>();
    if (auto it = source.find("title"); it != source.end() && !it->is_null())
      options.title = it->get<std::string>();
    if (auto it = source.find("directory"); it != source.end() && !it->is_null())
      options.directory = it->get<bool>();
    if (auto it = source.find("multiple"); it != source.end() && !it->is_null())
      options.multiple = it->get<bool>();
    if (auto it = source.find("filters"); it != source.end() && !it->is_null()) {
      for (const auto& filter : *it) {
        options.filters.push_back({filter.at("name").get<std::string>(),
                                   filter.at("extensions").get<std::vector<std::string>>()});
      }
    }
    return options;
  } catch (const nlohmann::json::exception& e) {
    return argument_error(call, "options", e.what());
  }
}

// A folder pick admits what lies below it; a file pick only the file.
fs::PickKind kind_of(Command command, const FileOptions& options) {
  // The directory flag counts for Open alone; a save with it set is still recorded as a file.
  return command == Command::Open && options.directory ? fs::PickKind::Folder : fs::PickKind::File;
}

Choice choice_of(Command command, const FileOptions& options) {
  // A save gives one path whatever `multiple` says. The choice also fixes the shape of the reply
  // in answer().
  return command == Command::Open && options.multiple ? Choice::Multiple : Choice::Single;
}

// Picks are remembered (so the file-system plug-in admits them) before the
// page hears of them; both happen on the worker pool.
void answer(Reply reply, std::shared_ptr<fs::PickedPaths> picks, fs::PickKind kind,
            std::vector<stdfs::path> paths, Choice choice) {
  // The task owns all it uses, since the dialog and its data may be gone when it runs. It is
  // mutable because resolving or rejecting consumes the captured reply.
  runtime::spawn([reply = std::move(reply), picks = std::move(picks), kind,
                  paths = std::move(paths), choice]() mutable {
    // No paths means the dialog was cancelled: the page gets null and nothing is recorded.
    if (paths.empty()) {
      std::move(reply).resolve(nullptr);
      return;
    }
    // A failed recording rejects the call, so the page does not receive paths that were not
    // remembered.
    if (auto recorded = picks->record(paths, kind); !recorded.ok()) {
      std::move(reply).reject(std::move(recorded).error().message);
      return;
    }
    if (choice == Choice::Single) {
      std::move(reply).resolve(paths.front().string());
      return;
    }
    // Multiple gives a list even for a single pick: ["/a"], where Single gives "/a".
    auto list = nlohmann::json::array();
    for (const auto& path : paths)
      list.push_back(path.string());
    std::move(reply).resolve(list);
  });
}

#ifdef TEVARION_TEST_HOOKS
// Test builds only: a path in the variable answers at once as if the user had
// picked it; "cancel" answers as if the dialog was cancelled.
std::optional<std::vector<stdfs::path>> test_pick(const char* variable) {
  // An unset variable gives nullopt, and the real dialog is shown. An empty list, by contrast,
  // stands for a cancelled one.
  const char* value = std::getenv(variable);
  if (!value)
    return std::nullopt;
  if (std::string_view(value) == "cancel")
    return std::vector<stdfs::path>{};
  return std::vector<stdfs::path>{stdfs::path(value)};
}
#endif

using GListPtr = support::Owned<GList, g_list_free>;

// The application's own window: a visible top-level window that belongs to no
// other, the focused one first.
GtkWindow* parent_window() {
  // The caller owns this list but not the windows in it, so g_list_free releases the list alone.
  auto windows = GListPtr::adopt(gtk_window_list_toplevels());
  GtkWindow* chosen = nullptr;
  for (GList* item = windows.get(); item; item = item->next) {
    auto* window = GTK_WINDOW(item->data);
    // Passes over popups such as menus, windows that are transient for another, and hidden ones.
    if (gtk_window_get_window_type(window) != GTK_WINDOW_TOPLEVEL ||
        gtk_window_get_transient_for(window) || !gtk_widget_get_visible(GTK_WIDGET(window)))
      continue;
    if (gtk_window_is_active(window))
      return window;
    // Remembers the first suitable window in case none is active. With no suitable window the
    // result is null and the dialog has no parent.
    if (!chosen)
      chosen = window;
  }
  return chosen;
}

// "pdf" matches "report.pdf" and "REPORT.PDF".
std::string case_blind_pattern(std::string_view extension) {
  // A lone "*" stays as it is, because "*.*" would miss names without a dot.
  if (extension == "*")
    return "*";
  // Glob patterns are case-sensitive, so each ASCII letter becomes a pair: "pdf" gives
  // "*.[pP][dD][fF]" and "7z" gives "*.7[zZ]". Wildcard characters are bracketed to match
  // literally, so "a*" gives "*.[aA][*]".
  std::string pattern = "*.";
  for (char c : extension) {
    // std::isalpha is undefined for negative values, which a plain char can hold for bytes of
    // UTF-8 text.
    auto byte = static_cast<unsigned char>(c);
    if (std::isalpha(byte))
      pattern += fmt::format("[{}{}]", static_cast<char>(std::tolower(byte)),
                             static_cast<char>(std::toupper(byte)));
    else if (c == '*' || c == '?' || c == '[' || c == ']')
      pattern += fmt::format("[{}]", c);
    else
      pattern += c;
  }
  return pattern;
}

// What a shown file dialog needs for its answer. It lives on the heap from show_file_dialog()
// until on_pick_response() takes it over. Its `dialog` reference keeps the chooser alive in
// between, as GTK does not own native dialogs the way it owns top-level windows.
struct PendingPick {
  GObjectPtr<GtkFileChooserNative> dialog;
  Reply reply;
  std::shared_ptr<fs::PickedPaths> picks;
  fs::PickKind kind;
  Choice choice;
};

using GSListOfChars =
    support::Owned<GSList, +[](GSList* list) { g_slist_free_full(list, g_free); }>;

void on_pick_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Takes ownership back from the signal's data, so the pick and its dialog reference are released
  // on every way out.
  std::unique_ptr<PendingPick> pending(static_cast<PendingPick*>(data));
  // Exceptions must not unwind through GTK's C frames, so they end in this function.
  try {
    // `data` is freed when this function returns; a handler left connected would get a dangling
    // pointer at the next response.
    g_signal_handlers_disconnect_by_data(dialog, data);
    std::vector<stdfs::path> paths;
    // Any other response leaves `paths` empty, which answer() reports as cancelled.
    if (response == GTK_RESPONSE_ACCEPT) {
      // Both the list and its strings belong to the caller, so the deleter frees each string too.
      // The paths keep their own copies.
      auto names = GSListOfChars::adopt(gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog)));
      for (GSList* item = names.get(); item; item = item->next)
        paths.emplace_back(static_cast<const char*>(item->data));
    }
    answer(std::move(pending->reply), std::move(pending->picks), pending->kind, std::move(paths),
           pending->choice);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tevarion: a file dialog's answer failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "tevarion: a file dialog's answer failed\n");
  }
}

void set_default_path(GtkFileChooser* chooser, Command command, const stdfs::path& path) {
  // A relative path names no folder to start in. Save offers its text as the file name, and Open
  // ignores it.
  if (!path.is_absolute()) {
    if (command == Command::Save)
      gtk_file_chooser_set_current_name(chooser, path.c_str());
    return;
  }
  // With the error_code overload, a path that is missing or cannot be read counts as no directory
  // instead of throwing.
  std::error_code error;
  if (stdfs::is_directory(path, error)) {
    gtk_file_chooser_set_current_folder(chooser, path.c_str());
    return;
  }
  // For "/docs/a.txt" both commands start in /docs. Save then suggests the name "a.txt", which
  // need not exist yet, while Open selects the file.
  gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
  if (command == Command::Save)
    gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
  else
    gtk_file_chooser_set_filename(chooser, path.c_str());
}

// Shown modal to the window; the answer comes in the "response" callback, so
// the main loop runs on meanwhile.
void show_file_dialog(Command command, const FileOptions& options, Reply reply,
                      std::shared_ptr<fs::PickedPaths> picks) {
  // Save is tested before the directory flag, so a save that also sets `directory` still gets the
  // save dialog.
  GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* title = "Open File";
  if (command == Command::Save) {
    action = GTK_FILE_CHOOSER_ACTION_SAVE;
    title = "Save File";
  } else if (options.directory) {
    action = GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    title = "Select Folder";
  }
  // The pointer stays valid because `options` outlives the dialog's construction below.
  if (options.title)
    title = options.title->c_str();
  auto dialog = GObjectPtr<GtkFileChooserNative>::adopt(gtk_file_chooser_native_new(
      title, parent_window(), action, command == Command::Save ? "_Save" : "_Open", "_Cancel"));
  auto* chooser = GTK_FILE_CHOOSER(dialog.get());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog.get()), TRUE);
  // The chooser itself asks before an existing file is replaced, so the page need not ask again.
  if (command == Command::Save)
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  else
    gtk_file_chooser_set_select_multiple(chooser, options.multiple ? TRUE : FALSE);
  for (const auto& filter : options.filters) {
    GtkFileFilter* file_filter = gtk_file_filter_new(); // the chooser takes it over
    gtk_file_filter_set_name(file_filter, filter.name.c_str());
    for (const auto& extension : filter.extensions)
      gtk_file_filter_add_pattern(file_filter, case_blind_pattern(extension).c_str());
    gtk_file_chooser_add_filter(chooser, file_filter);
  }
  if (options.default_path)
    set_default_path(chooser, command, stdfs::path(*options.default_path));

  // The raw pointer passes to the signal connection and is deleted in on_pick_response(). `dialog`
  // is copied, not moved, because the lines below still use it.
  auto* pending = new PendingPick{dialog, std::move(reply), std::move(picks),
                                  kind_of(command, options), choice_of(command, options)};
  g_signal_connect(dialog.get(), "response", G_CALLBACK(on_pick_response), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog.get()));
}

// The reply lives as long as the handler: a dialog destroyed unanswered (its
// window closed) drops it, which rejects the page's call.
void free_reply(gpointer data, GClosure* /*closure*/) {
  // GLib calls this when the connection's closure goes away, whether or not there was a response.
  // It is where the Reply is deleted; on_message_response() just consumes its contents.
  delete static_cast<Reply*>(data);
}

void on_message_response(GtkDialog* dialog, gint /*response*/, gpointer data) {
  try {
    // The response is not looked at, so closing the dialog answers true just as OK does.
    std::move(*static_cast<Reply*>(data)).resolve(true);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tevarion: a message dialog's answer failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "tevarion: a message dialog's answer failed\n");
  }
  // Stands outside the try so that the modal dialog goes away even if answering failed. Destroying
  // it also drops the handler and, through free_reply(), the Reply.
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

struct MessageOptions {
  std::string message;
  std::optional<std::string> title;
  std::optional<std::string> kind;
};

Result<MessageOptions> message_options_of(const CommandCall& call) {
  SHELL_TRY_ASSIGN(std::string message, arg<std::string>(call, "message"));
  SHELL_TRY_ASSIGN(auto title, optional_arg<std::string>(call, "title"));
  SHELL_TRY_ASSIGN(auto kind, optional_arg<std::string>(call, "kind"));
  return MessageOptions{std::move(message), std::move(title), std::move(kind)};
}

// Consumes the reply of the caller's `call` on either path, so the caller must not answer
// afterwards.
void show_message(CommandCall& call) {
  auto options = message_options_of(call);
  if (!options.ok()) {
    std::move(call.reply).reject(std::move(options).error().message);
    return;
  }
  // An absent kind compares unequal to both texts, so it gets the info type, as does an unknown
  // one.
  GtkMessageType type = GTK_MESSAGE_INFO;
  if (options->kind == "warning")
    type = GTK_MESSAGE_WARNING;
  else if (options->kind == "error")
    type = GTK_MESSAGE_ERROR;
  // The text goes in through "%s" because this function takes a printf format; a message like "50%
  // done" would otherwise be misread.
  GtkWidget* dialog = gtk_message_dialog_new(
      parent_window(),
      static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
      GTK_BUTTONS_OK, "%s", options->message.c_str());
  if (options->title)
    gtk_window_set_title(GTK_WINDOW(dialog), options->title->c_str());
  g_signal_connect_data(dialog, "response", G_CALLBACK(on_message_response),
                        new Reply(std::move(call.reply)), free_reply, GConnectFlags{});
  gtk_widget_show(dialog);
}

class DialogPlugin final : public Plugin {
public:
  [[nodiscard]] std::string_view name() const override { return "dialog"; }

  Result<void> initialize(App& app) override {
    m_picks = std::make_shared<fs::PickedPaths>(app.config_dir() / fs::PickedPaths::k_file_name);
    return {};
  }

  [[nodiscard]] bool has_command(std::string_view command) const override {
    return command_of(command).has_value();
  }

  void invoke(App& /*app*/, std::string_view command, CommandCall call) override {
    auto known = command_of(command);
    // m_picks is null until initialize() has run; until then even known commands are rejected.
    if (!known || !m_picks) {
      std::string text = "Command " + call.name + " not found";
      std::move(call.reply).reject(std::move(text));
      return;
    }
    if (*known == Command::Message) {
      show_message(call);
      return;
    }
    // Bad arguments reject the call before any dialog appears.
    auto options = file_options_of(call);
    if (!options.ok()) {
      std::move(call.reply).reject(std::move(options).error().message);
      return;
    }
#ifdef TEVARION_TEST_HOOKS
    // The test pick goes through the same kind, choice and answer() as a real one, so recording
    // and reply shape are exercised too.
    auto picked =
        test_pick(*known == Command::Save ? "TEVARION_TEST_SAVE_PATH" : "TEVARION_TEST_OPEN_PATH");
    if (picked) {
      answer(std::move(call.reply), m_picks, kind_of(*known, *options), std::move(*picked),
             choice_of(*known, *options));
      return;
    }
#endif
    show_file_dialog(*known, options.value(), std::move(call.reply), m_picks);
  }

private:
  // Shared with open dialogs and queued answers, which may still need the store after the plug-in
  // is gone.
  std::shared_ptr<fs::PickedPaths> m_picks;
};

} // namespace

} // namespace shell::dialog

namespace shell::plugins {

std::unique_ptr<Plugin> dialog() {
  return std::make_unique<shell::dialog::DialogPlugin>();
}

} // namespace shell::plugins
