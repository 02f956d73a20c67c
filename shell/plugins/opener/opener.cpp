/*
 * Hands URLs to the desktop's default handler and shows items in the file manager, at the request
 * of pages. OpenerPlugin::invoke routes a command to its handler, which moves the reply out of the
 * call and answers a refusal at once, or a launch later from a GLib callback or a blocking task. A
 * URL has to pass url_allowed first, and the normalised text that was matched there is also the
 * text that is launched. Messages about URLs carry a redacted copy instead. GLib errors and
 * objects go into adopting wrappers, so early returns release them.
 */
#include <gio/gio.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "shell/plugins.h"
#include "shell/runtime.h"
#include "shell_support/glib.h"
#include "shell_support/text.h"

namespace shell::opener {

namespace {

namespace stdfs = std::filesystem;
using support::GChars;
using support::GErrorPtr;
using support::GObjectPtr;

constexpr std::string_view k_redacted = "REDACTED";
// Compared with a lowercased scheme, so entries must be lowercase. The link script further down
// keeps its own list, with colons, which has to agree with this one.
constexpr std::array<std::string_view, 4> k_external_schemes = {"http", "https", "mailto", "tel"};

// The cast to unsigned char matters: std::tolower has undefined behaviour for negative values,
// which a plain char can hold for bytes above 0x7f.
std::string lower(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return result;
}

// Hides the value of one "name=value" piece when its name is sensitive. The name is decoded and
// lowercased for the comparison only, so "%74oken=abc" is recognised as token and becomes
// "%74oken=REDACTED", with its spelling kept.
std::string redacted_pair(std::string_view pair) {
  auto equals = pair.find('=');
  // A piece without "=" has no value to hide and passes through unchanged.
  if (equals == std::string_view::npos)
    return std::string(pair);
  std::string name =
      lower(support::percent_decode(pair.substr(0, equals), support::PlusSign::Space));
  if (name != "key" && name != "token")
    return std::string(pair);
  return std::string(pair.substr(0, equals + 1)) + std::string(k_redacted);
}

// The URL with the values of its `key` and `token` query parameters hidden,
// for failure texts and logs.
std::string redacted(std::string_view url) {
  auto query_start = url.find('?');
  if (query_start == std::string_view::npos)
    return std::string(url);
  // find gives npos when there is no fragment, and min turns that into the end of the URL.
  auto query_end = std::min(url.find('#', query_start), url.size());
  std::string_view query = url.substr(query_start + 1, query_end - query_start - 1);
  std::string result(url.substr(0, query_start + 1));
  // Walks the pieces between "&" signs and puts the separators back, so "?a=1&token=x#f" becomes
  // "?a=1&token=REDACTED#f". Empty pieces survive as they are, and an empty query still makes one
  // pass.
  for (std::size_t position = 0;;) {
    auto end = query.find('&', position);
    result += redacted_pair(query.substr(
        position, end == std::string_view::npos ? std::string_view::npos : end - position));
    if (end == std::string_view::npos)
      break;
    result += '&';
    position = end + 1;
  }
  result += url.substr(query_end);
  return result;
}

std::string not_allowed_text(std::string_view url) {
  return fmt::format("Not allowed to open URL {}", redacted(url));
}

// "HTTPS://x" is "https://x": schemes are case-blind, the patterns are not.
std::optional<std::string> with_lower_scheme(std::string_view url) {
  // Gives nullopt unless the text before the first colon is a well-formed scheme: a letter, then
  // letters, digits, "+", "-" or ".". Only that part is lowercased, because paths and queries can
  // be case-sensitive.
  auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 ||
      !std::isalpha(static_cast<unsigned char>(url.front())))
    return std::nullopt;
  for (char c : url.substr(0, colon)) {
    auto byte = static_cast<unsigned char>(c);
    if (!std::isalnum(byte) && c != '+' && c != '-' && c != '.')
      return std::nullopt;
  }
  return lower(url.substr(0, colon)) + std::string(url.substr(colon));
}

bool entry_matches(const nlohmann::json& entry, const std::string& url) {
  auto it = entry.find("url");
  return it != entry.end() && it->is_string() &&
         g_pattern_match_simple(it->get_ref<const std::string&>().c_str(), url.c_str());
}

// Allowed only for the external schemes, and only when a pattern of the
// opener's global scope matches the whole URL and no deny pattern does.
bool url_allowed(std::string_view url, const MatchedGrants& grants) {
  // Without a global scope nothing may be opened; scopes attached to single commands are not
  // consulted.
  if (!grants.global_scope)
    return false;
  auto normal = with_lower_scheme(url);
  // Spaces, control characters and DEL are refused outright. A newline, for example, would
  // otherwise be covered by a "*" in a pattern and reach the handler.
  if (!normal || std::any_of(normal->begin(), normal->end(),
                             [](unsigned char c) { return c <= 0x20 || c == 0x7f; }))
    return false;
  std::string_view scheme = std::string_view(*normal).substr(0, normal->find(':'));
  if (std::find(k_external_schemes.begin(), k_external_schemes.end(), scheme) ==
      k_external_schemes.end())
    return false;
  const Scope& scope = *grants.global_scope;
  // Deny entries are tried first, so one match refuses the URL whatever the allow entries say.
  if (std::any_of(scope.deny.begin(), scope.deny.end(),
                  [&](const nlohmann::json& entry) { return entry_matches(entry, *normal); }))
    return false;
  return std::any_of(scope.allow.begin(), scope.allow.end(),
                     [&](const nlohmann::json& entry) { return entry_matches(entry, *normal); });
}

#ifdef TEVARION_TEST_HOOKS
// Test builds only: with TEVARION_TEST_OPENED_LOG set, what would be opened is
// appended to that file, one line each, and nothing is launched.
const char* opened_log() {
  return std::getenv("TEVARION_TEST_OPENED_LOG");
}

void log_opened(Reply reply, stdfs::path log, std::string uri) {
  runtime::spawn([reply = std::move(reply), log = std::move(log), uri = std::move(uri)]() mutable {
    std::ofstream out(log, std::ios::app | std::ios::binary);
    out << uri << '\n';
    // Closed by hand so that buffered text is written before the check below; a failure in the
    // destructor would go unnoticed.
    out.close();
    if (!out) {
      std::move(reply).reject(fmt::format("Couldn't write the opened-URL log {}", log.string()));
      return;
    }
    std::move(reply).resolve(nullptr);
  });
}
#endif

// State that must outlive open_url until GLib calls back. The URL is stored already redacted,
// since its only use is the failure text.
struct PendingLaunch {
  Reply reply;
  std::string shown_url;
};

// Completion callback of the launch begun in open_url. It takes back ownership of the
// PendingLaunch before anything else, so the state is freed on each way out.
void on_launched(GObject* /*source*/, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingLaunch> pending(static_cast<PendingLaunch*>(data));
  // GLib calls this from C code, through which a C++ exception must not travel, so failures end
  // here as a line on stderr.
  try {
    GError* raw = nullptr;
    if (!g_app_info_launch_default_for_uri_finish(result, &raw)) {
      auto error = GErrorPtr::adopt(raw);
      std::move(pending->reply)
          .reject(fmt::format("Couldn't open URL {}: {}", pending->shown_url,
                              support::error_text(error.get())));
      return;
    }
    std::move(pending->reply).resolve(nullptr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tevarion: opening a URL failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "tevarion: opening a URL failed\n");
  }
}

// Checks the arguments in turn and answers the first failure. The reply is moved out on each path,
// so a return must follow at once.
void open_url(CommandCall& call) {
  auto url = arg<std::string>(call, "url");
  if (!url.ok()) {
    std::move(call.reply).reject(std::move(url).error().message);
    return;
  }
  auto with = optional_arg<nlohmann::json>(call, "with");
  if (!with.ok() || with.value()) {
    // Naming the program to run would let a page start any program.
    std::move(call.reply)
        .reject(
            fmt::format("Not allowed to open URL {} with a chosen program", redacted(url.value())));
    return;
  }
  if (!url_allowed(url.value(), call.grants)) {
    std::move(call.reply).reject(not_allowed_text(url.value()));
    return;
  }
  // Dereferencing is sound only after url_allowed succeeded, because that function refuses a URL
  // for which with_lower_scheme gives nothing.
  std::string normal = *with_lower_scheme(url.value());
#ifdef TEVARION_TEST_HOOKS
  if (const char* log = opened_log()) {
    log_opened(std::move(call.reply), log, std::move(normal));
    return;
  }
#endif
  // Released to GLib as a raw pointer and deleted in on_launched. The reply now lives there, so
  // call.reply must not be used after this.
  auto* pending = new PendingLaunch{std::move(call.reply), redacted(url.value())};
  // Asynchronous, so the main loop never waits for the handler to start.
  g_app_info_launch_default_for_uri_async(normal.c_str(), nullptr, nullptr, on_launched, pending);
}

// The file manager shows the item selected when it offers the freedesktop
// interface; otherwise the folder that holds it opens.
Result<void> reveal(const stdfs::path& item, const std::string& uri) {
  GError* raw = nullptr;
  auto bus = GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  // The temporary wrapper frees the error at once: having no bus is no failure here, just a reason
  // to use the fallback. GLib expects the error pointer to be null on entry, hence the reset
  // before the next call.
  GErrorPtr::adopt(raw);
  raw = nullptr;
  if (bus) {
    const char* uris[] = {uri.c_str(), nullptr};
    // The format takes a null-terminated C array of strings plus one string. The new variant has a
    // floating reference, which the D-Bus call consumes, so it must not be released here.
    GVariant* arguments = g_variant_new("(^ass)", uris, "");
    // The 5000 is a timeout in milliseconds, so a file manager that does not answer delays the
    // fallback by five seconds at most.
    auto reply = support::Owned<GVariant, g_variant_unref>::adopt(g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", arguments, nullptr, G_DBUS_CALL_FLAGS_NONE,
        5000, nullptr, &raw));
    GErrorPtr::adopt(raw);
    raw = nullptr;
    if (reply)
      return {};
  }
  // Reached without a bus or when the call failed. The handler for the parent folder is started
  // instead, so the item itself is not selected.
  auto folder = GChars::adopt(g_filename_to_uri(item.parent_path().c_str(), nullptr, &raw));
  if (!folder) {
    auto error = GErrorPtr::adopt(raw);
    return make_error(
        fmt::format("Couldn't reveal {}: {}", item.string(), support::error_text(error.get())));
  }
  if (!g_app_info_launch_default_for_uri(folder.get(), nullptr, &raw)) {
    auto error = GErrorPtr::adopt(raw);
    return make_error(
        fmt::format("Couldn't reveal {}: {}", item.string(), support::error_text(error.get())));
  }
  return {};
}

void reveal_item_in_dir(CommandCall& call) {
  auto path = arg<std::string>(call, "path");
  if (!path.ok()) {
    std::move(call.reply).reject(std::move(path).error().message);
    return;
  }
  // Normalised before the check, so "/a/b/../c" is looked up and shown as "/a/c". The rejection
  // quotes the path as the page sent it.
  stdfs::path item = stdfs::path(path.value()).lexically_normal();
  if (!item.is_absolute()) {
    std::move(call.reply).reject(fmt::format("Path {} is not absolute", path.value()));
    return;
  }
  // Checking the item and talking to the file manager both wait.
  runtime::spawn_blocking([reply = std::move(call.reply), item = std::move(item)]() mutable {
    std::error_code error;
    // A missing item gives false with no error set, so the message for that case is built from
    // no_such_file_or_directory; a real error, such as denied access, keeps its own text.
    if (!stdfs::exists(item, error)) {
      auto text = error ? error.message()
                        : std::make_error_code(std::errc::no_such_file_or_directory).message();
      std::move(reply).reject(fmt::format("Couldn't reveal {}: {}", item.string(), text));
      return;
    }
    GError* raw = nullptr;
    // Percent-encodes the path into a file URI. This can fail, so the result is tested before it
    // is used.
    auto uri = GChars::adopt(g_filename_to_uri(item.c_str(), nullptr, &raw));
    if (!uri) {
      auto uri_error = GErrorPtr::adopt(raw);
      std::move(reply).reject(fmt::format("Couldn't reveal {}: {}", item.string(),
                                          support::error_text(uri_error.get())));
      return;
    }
#ifdef TEVARION_TEST_HOOKS
    if (const char* log = opened_log()) {
      log_opened(std::move(reply), log, fmt::format("reveal {}", uri.get()));
      return;
    }
#endif
    std::move(reply).settle(reveal(item, uri.get()));
  });
}

// Links the page would open in a new view, or that the user opens with Ctrl
// or Shift, go to the system's handler instead when their scheme is one of
// the external ones; every other link behaves as usual.
constexpr std::string_view k_page_script = R"js((() => {
  const bridge = window.__TEVARION__;
  if (!bridge) return;
  const external = new Set(["http:", "https:", "mailto:", "tel:"]);
  const linkOf = (event) => {
    for (const node of event.composedPath()) {
      if (!(node instanceof Element)) continue;
      const name = node.localName;
      if ((name === "a" || name === "area") && (node.hasAttribute("href") || node.hasAttribute("xlink:href")))
        return node;
    }
    return null;
  };
  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0) return;
    const link = linkOf(event);
    if (!link) return;
    const newView = (link.getAttribute("target") || "").toLowerCase() === "_blank";
    if (!newView && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(link.getAttribute("href") ?? link.getAttribute("xlink:href"), document.baseURI);
    } catch {
      return;
    }
    if (!external.has(url.protocol)) return;
    event.preventDefault();
    bridge.invoke("plugin:opener|open_url", { url: url.href }).catch((error) => {
      console.error("Couldn't open a link:", error && error.message);
    });
  });
})();)js";

// Stateless front for the two commands. has_command and invoke each spell out the names, so a new
// command must be added to both.
class OpenerPlugin final : public Plugin {
public:
  [[nodiscard]] std::string_view name() const override { return "opener"; }

  [[nodiscard]] bool has_command(std::string_view command) const override {
    return command == "open_url" || command == "reveal_item_in_dir";
  }

  // Owns the call by value; the handlers borrow it and move the reply out, after which only the
  // rest of the call may be read.
  void invoke(App& /*app*/, std::string_view command, CommandCall call) override {
    if (command == "open_url") {
      open_url(call);
      return;
    }
    if (command == "reveal_item_in_dir") {
      reveal_item_in_dir(call);
      return;
    }
    std::string text = "Command " + call.name + " not found";
    std::move(call.reply).reject(std::move(text));
  }

  [[nodiscard]] std::string_view page_script() const override { return k_page_script; }
};

} // namespace

} // namespace shell::opener

namespace shell::plugins {

std::unique_ptr<Plugin> opener() {
  return std::make_unique<shell::opener::OpenerPlugin>();
}

} // namespace shell::plugins
