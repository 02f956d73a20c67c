/*
 * Answers requests for the app's own URI scheme, registered with WebKit by install_scheme. A
 * request is classified by its URI and then goes to one of five handlers: commands with a binary
 * body, stored byte replies, the list of dropped files, one dropped file, or an asset. Assets are
 * opened on the runtime and command bodies are read in asynchronous steps, but both are answered
 * on the main thread. The dropped files come from a two-step drag: handle_drag_data collects
 * candidates while the drag hovers, and handle_drag_drop makes them readable under a fresh id that
 * the later requests must repeat.
 */
#include <fmt/format.h>
#include <libsoup/soup.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "asset_serving.h"
#include "asset_stream.h"
#include "bridge_script.h"
#include "gtk_shell.h"
#include "scheme_routes.h"
#include "shell/runtime.h"

namespace shell::gtk {

using support::GObjectPtr;

namespace {

// Bounds what one range request of a dropped file holds in memory.
constexpr gint64 k_max_drop_range_bytes = gint64{16} << 20;

using RequestPtr = GObjectPtr<WebKitURISchemeRequest>;

// Builds the WebKit response shared by the helpers below, which differ only in status, caching and
// policy. A size of -1 tells WebKit that the length is unknown, as for an asset whose full size
// isn't known yet. A null security_policy leaves that header out.
void finish(WebKitURISchemeRequest* request, GInputStream* stream, gint64 size, int status,
            const std::string& content_type, const char* cache_control,
            const std::string* security_policy = nullptr) {
  auto response =
      GObjectPtr<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(stream, size));
  webkit_uri_scheme_response_set_status(response.get(), status,
                                        status == 200 ? "OK" : "Bad Request");
  webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
  // Without an explicit header the page sees no content type at all, and
  // streaming WebAssembly compilation refuses the response.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type.c_str());
  soup_message_headers_append(headers, "Cache-Control", cache_control);
  if (security_policy)
    soup_message_headers_append(headers, "Content-Security-Policy", security_policy->c_str());
  // The response takes the headers over.
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Moves the bytes to a heap string that the GBytes owns, so the stream serves them without another
// copy. The data pointer is taken after the move: a short string keeps its characters inside the
// object, so a pointer taken earlier would dangle. The string is deleted when the last reference
// to the GBytes goes, which may be well after this returns.
GObjectPtr<GInputStream> stream_of(std::string bytes) {
  auto* owned = new std::string(std::move(bytes));
  auto body = support::GBytesPtr::adopt(g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer data) { delete static_cast<std::string*>(data); },
      owned));
  return GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(body.get()));
}

void finish_with_stream(WebKitURISchemeRequest* request, GInputStream* stream, gint64 size,
                        const std::string& content_type) {
  finish(request, stream, size, 200, content_type, "no-cache");
}

void finish_with_bytes(WebKitURISchemeRequest* request, std::string bytes,
                       const std::string& content_type) {
  // The size must be read before the bytes are moved into the stream; afterwards the string no
  // longer holds them.
  auto size = static_cast<gint64>(bytes.size());
  finish_with_stream(request, stream_of(std::move(bytes)).get(), size, content_type);
}

void finish_with_page(WebKitURISchemeRequest* request, std::string bytes,
                      const std::string& content_type, const std::string& security_policy) {
  auto size = static_cast<gint64>(bytes.size());
  finish(request, stream_of(std::move(bytes)).get(), size, 200, content_type, "no-cache",
         &security_policy);
}

// Uses no-store, so command results and error texts are not kept by a cache, while assets go out
// with no-cache and may be stored but must be revalidated.
void finish_with_status(WebKitURISchemeRequest* request, int status, std::string body,
                        const std::string& content_type) {
  auto size = static_cast<gint64>(body.size());
  finish(request, stream_of(std::move(body)).get(), size, status, content_type, "no-store");
}

// Returns the header percent-decoded, so "%7B%7D" comes back as "{}". A missing header and one
// that can't be decoded, such as one with a broken escape or %00, both give an empty string, and
// callers can't tell them apart.
std::string header_value(WebKitURISchemeRequest* request, const char* name) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
  if (!value)
    return {};
  support::GChars decoded = support::GChars::adopt(g_uri_unescape_string(value, nullptr));
  return decoded.get() ? decoded.get() : "";
}

// A command with raw bytes, read from the request body before it is routed.
struct PendingIpc {
  // A plain pointer: the shell has to outlive each command still being read or answered.
  GtkShell* shell;
  // Held here because the answer comes long after the scheme handler has returned.
  RequestPtr request;
  Envelope envelope;
  support::GObjectPtr<GInputStream> stream;
  // Grows by one chunk per finished read and is handed on only once the stream has ended.
  std::string body;
};

using PendingIpcPtr = std::unique_ptr<PendingIpc>;

// Maps the outcome to what the page receives: JSON or raw bytes with 200, an error text with 400.
// It touches the request, so it has to run on the main thread.
void finish_ipc(const PendingIpc& pending, ReplyOutcome outcome) {
  WebKitURISchemeRequest* request = pending.request.get();
  switch (outcome.kind) {
  case ReplyOutcome::Kind::Value:
    finish_with_status(request, 200, std::move(outcome.payload), "application/json");
    break;
  case ReplyOutcome::Kind::Bytes:
    finish_with_status(request, 200, std::move(outcome.payload), "application/octet-stream");
    break;
  case ReplyOutcome::Kind::Failure:
    finish_with_status(request, 400, std::move(outcome.payload), "text/plain; charset=utf-8");
    break;
  }
}

void read_ipc_body(PendingIpcPtr pending);

// One turn of the read loop. Ownership comes back from the raw pointer at once, so each return
// path either passes the pending command on or frees it.
void on_ipc_body_chunk(GObject* source, GAsyncResult* result, gpointer data) {
  PendingIpcPtr pending(static_cast<PendingIpc*>(data));
  GError* raw = nullptr;
  auto chunk = support::GBytesPtr::adopt(
      g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &raw));
  auto error = support::GErrorPtr::adopt(raw);
  // A null chunk means the read failed; the end of the body is a chunk that exists but is empty.
  if (!chunk) {
    finish_with_status(pending->request.get(), 400,
                       "Couldn't read the command's bytes: " + support::error_text(error.get()),
                       "text/plain; charset=utf-8");
    return;
  }
  gsize size = 0;
  const auto* bytes = static_cast<const char*>(g_bytes_get_data(chunk.get(), &size));
  // More may follow, so another read is started and this callback ends. A body of 100000 bytes
  // takes at least two such turns, as one read brings at most 65536, and then an empty chunk that
  // leads to the routing below.
  if (size > 0) {
    pending->body.append(bytes, size);
    read_ipc_body(std::move(pending));
    return;
  }
  // Shell, envelope and body are taken out first, because the next step gives the pending command
  // to the reply, which needs only the request from it.
  GtkShell* shell = pending->shell;
  Envelope envelope = std::move(pending->envelope);
  std::string body = std::move(pending->body);
  // The sink must be copyable; the request is let go on the main thread,
  // where the posted task holds the last copy.
  Reply answer([shell, waiting = std::shared_ptr<PendingIpc>(std::move(pending))](
                   ReplyOutcome outcome) mutable {
    // The reply can be given away from the main thread, so the finish is posted there. The first
    // call moves the pending command out of the sink, so the sink must be called no more than
    // once.
    shell->post_to_main([waiting = std::move(waiting), outcome = std::move(outcome)]() mutable {
      finish_ipc(*waiting, std::move(outcome));
      waiting.reset();
    });
  });
  // From here on the answer sink alone keeps the request, so the page hears back when the sink is
  // called.
  shell->route_call(std::move(envelope), std::move(body), std::move(answer));
}

void read_ipc_body(PendingIpcPtr pending) {
  // Fetched before release() empties the pointer: the order in which call arguments are evaluated
  // isn't fixed.
  GInputStream* stream = pending->stream.get();
  // The read's callback takes the pending command back.
  g_input_stream_read_bytes_async(stream, 1 << 16, G_PRIORITY_DEFAULT, nullptr, on_ipc_body_chunk,
                                  pending.release());
}

void finish_not_found(WebKitURISchemeRequest* request, std::string_view path) {
  // The path is copied because a string_view need not end in a zero byte, which %s relies on.
  // Passing it as an argument keeps percent signs in it from being read as format codes.
  auto error = support::GErrorPtr::adopt(
      g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s was not found", std::string(path).c_str()));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

// WebKit calls this from C code, which an exception must not cross, so a standard exception is
// logged and turned into a not-found answer.
void on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
  try {
    static_cast<GtkShell*>(self)->handle_scheme_request(request);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tevarion: an asset request failed: %s\n", e.what());
    finish_not_found(request, webkit_uri_scheme_request_get_path(request));
  }
}

// Guesses from the file name alone; no content is read. An uncertain guess counts as unknown and
// gives the generic binary type.
std::string mime_type_of(const std::filesystem::path& path) {
  gboolean uncertain = FALSE;
  support::GChars type =
      support::GChars::adopt(g_content_type_guess(path.c_str(), nullptr, 0, &uncertain));
  support::GChars mime =
      support::GChars::adopt(type.get() ? g_content_type_get_mime_type(type.get()) : nullptr);
  if (!mime.get() || uncertain)
    return "application/octet-stream";
  return mime.get();
}

// Joins two 32-bit numbers, each padded to eight hex digits, so the id has 16 characters: 0x1f and
// 0xa0 give "0000001f000000a0".
std::string random_id() {
  return fmt::format("{:08x}{:08x}", g_random_int(), g_random_int());
}

} // namespace

void GtkShell::install_scheme(WebKitWebContext* web_context) {
  // The shell is registered as a plain pointer with no destroy callback, so it must outlive the
  // requests of this context.
  webkit_web_context_register_uri_scheme(web_context, "tevarion", on_scheme_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  // Lets secure pages load from the scheme without it counting as mixed content.
  webkit_security_manager_register_uri_scheme_as_secure(security, "tevarion");
  // Without this, cross-origin requests to the scheme would be refused before any CORS check.
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "tevarion");
}

// Runs on the main thread. The asset case leaves the switch and is finished later; the other cases
// are handed to their own method here.
void GtkShell::handle_scheme_request(WebKitURISchemeRequest* request) {
  std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  auto route = classify_scheme_request(uri);
  switch (route.kind) {
  case SchemeRoute::Kind::NotFound:
    finish_not_found(request, uri);
    return;
  case SchemeRoute::Kind::Command:
    handle_ipc_request(request);
    return;
  case SchemeRoute::Kind::ByteReply:
    serve_byte_reply(request, route.id);
    return;
  case SchemeRoute::Kind::DropList:
    serve_drop_list(request);
    return;
  case SchemeRoute::Kind::DroppedFile:
    serve_dropped_file(request, route.id, route.index);
    return;
  case SchemeRoute::Kind::Asset:
    break;
  }

  // Lookup and decompression run on the runtime; the answer goes back to the
  // main thread, which alone may touch the request. A file that would take
  // milliseconds to decode goes out as soon as its head is decoded, the rest
  // as the engine reads it.
  runtime::spawn(
      [this, request = RequestPtr::borrow(request), path = std::move(route.path)]() mutable {
        auto opened = open_asset(m_context.assets, path, k_served_head, k_decode_whole_below);
        // The posted task must be copyable, the reader of the rest is not.
        auto resolved = opened ? std::make_shared<OpenedAsset>(std::move(*opened)) : nullptr;
        post_to_main([this, request = std::move(request), resolved = std::move(resolved),
                      path = std::move(path)]() mutable {
          const std::string& page_policy = m_page_policy;
          // Opening gave nothing for this path, so there is no head or type to read below.
          if (!resolved) {
            finish_not_found(request.get(), path);
            return;
          }
          // A set rest means that only the head is decoded so far, and the stream delivers both
          // parts in turn.
          if (resolved->rest) {
            const gint64 size = resolved->size ? static_cast<gint64>(*resolved->size) : -1;
            const bool with_policy = resolved->is_page && !page_policy.empty();
            // Size, page flag and type are copied out before the asset is moved into the stream,
            // since they are still needed for the response after it.
            const std::string content_type = resolved->content_type;
            auto stream = GObjectPtr<GInputStream>::adopt(asset_stream_new(std::move(*resolved)));
            finish(request.get(), stream.get(), size, 200, content_type, "no-cache",
                   with_policy ? &page_policy : nullptr);
            return;
          }
          // No rest is left, so the head is the whole asset. Only pages get the policy header, and
          // only when one is set.
          if (resolved->is_page && !page_policy.empty()) {
            finish_with_page(request.get(), std::move(resolved->head), resolved->content_type,
                             page_policy);
            return;
          }
          finish_with_bytes(request.get(), std::move(resolved->head), resolved->content_type);
        });
      });
}

// Commands whose argument is raw bytes come as POST requests: the token and
// the command name travel in headers, the bytes in the body.
void GtkShell::handle_ipc_request(WebKitURISchemeRequest* request) {
  Envelope envelope;
  envelope.token = header_value(request, "Tevarion-Token");
  envelope.name = header_value(request, "Tevarion-Command");
  // The argument is the raw body, so the JSON arguments stay an empty object.
  envelope.args_json = "{}";
  std::string headers_json = header_value(request, "Tevarion-Headers");
  // The extra headers are optional. If they are present but can't be parsed, the command is
  // refused with 400 before its body is read.
  if (!headers_json.empty()) {
    auto headers = parse_headers(headers_json);
    if (!headers.ok()) {
      finish_with_status(request, 400, std::move(headers).error().message,
                         "text/plain; charset=utf-8");
      return;
    }
    envelope.headers = std::move(headers.value());
  }
  // A request from another view never counts as the app's own.
  if (webkit_uri_scheme_request_get_web_view(request) != m_view)
    envelope.token.clear();
  // The page sends only ArrayBuffers here: a Blob body would block this call.
  auto body = GObjectPtr<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request));
  // A request without a body gets an empty stream, so it takes the same path: the first read
  // reports the end and the command is routed with no bytes.
  if (!body)
    body = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new());
  read_ipc_body(std::make_unique<PendingIpc>(
      PendingIpc{this, RequestPtr::borrow(request), std::move(envelope), std::move(body), {}}));
}

void GtkShell::serve_byte_reply(WebKitURISchemeRequest* request, std::string_view id) {
  // An id with no stored reply is answered as not found.
  auto bytes = take_byte_reply(id);
  if (!bytes) {
    finish_not_found(request, id);
    return;
  }
  finish_with_bytes(request, std::move(*bytes), "application/octet-stream");
}

void GtkShell::handle_drag_data(GtkSelectionData* data) {
  // Each new batch of drag data replaces the last one, so files from an earlier hover can't mix
  // with it.
  m_hovered_files.clear();
  auto uris = support::GStrvPtr::adopt(gtk_selection_data_get_uris(data));
  // The list is null when the drag carries no URIs, and the loop then does nothing.
  for (gchar** uri = uris.get(); uri && *uri; ++uri) {
    support::GChars file_name = support::GChars::adopt(g_filename_from_uri(*uri, nullptr, nullptr));
    // A URI that doesn't name a local file, such as a web link, is skipped.
    if (!file_name.get())
      continue;
    std::filesystem::path path(file_name.get());
    std::error_code error;
    // The error_code form doesn't throw, so a vanished or unreadable path is skipped like a
    // folder.
    if (!std::filesystem::is_regular_file(path, error))
      continue;
    DroppedFile file;
    file.path = path;
    file.name = path.filename().string();
    file.mime_type = mime_type_of(path);
    file.size = std::filesystem::file_size(path, error);
    struct stat info {};
    // Whole milliseconds since the epoch, with the fraction cut off: 12 s and 345678901 ns give
    // 12000 + 345 = 12345.
    if (::stat(path.c_str(), &info) == 0)
      file.modified_ms =
          static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1'000'000;
    m_hovered_files.push_back(std::move(file));
  }
}

// The user let go over the window: only these paths become readable.
void GtkShell::handle_drag_drop() {
  m_dropped_files = std::move(m_hovered_files);
  // A moved-from vector has no promised content. Clearing it means a second drop without new drag
  // data offers no files.
  m_hovered_files.clear();
  // Indexes start at 0 again with each drop, so a new id is needed to keep an old URL from
  // reaching a file of the new drop.
  m_drop_id = random_id();
}

// Gives the page names and URLs but not the paths on disk. The last URL part is the index into
// m_dropped_files, so the third file ends in "/2". Before any drop the answer is an empty array.
void GtkShell::serve_drop_list(WebKitURISchemeRequest* request) {
  auto list = nlohmann::json::array();
  for (std::size_t i = 0; i < m_dropped_files.size(); ++i) {
    const auto& file = m_dropped_files[i];
    list.push_back({{"name", file.name},
                    {"type", file.mime_type},
                    {"size", file.size},
                    {"lastModified", file.modified_ms},
                    {"url", fmt::format("{}/{}/{}", k_drop_list_path, m_drop_id, i)}});
  }
  finish_with_bytes(request, list.dump(), "application/json");
}

void GtkShell::serve_dropped_file(WebKitURISchemeRequest* request, std::string_view drop_id,
                                  std::size_t index) {
  // The id must match the latest drop, and the index is checked before it is used on the vector.
  if (drop_id != m_drop_id || index >= m_dropped_files.size()) {
    finish_not_found(request, webkit_uri_scheme_request_get_path(request));
    return;
  }
  const auto& file = m_dropped_files[index];
  auto source = GObjectPtr<GFile>::adopt(g_file_new_for_path(file.path.c_str()));
  GError* raw = nullptr;
  auto stream = GObjectPtr<GFileInputStream>::adopt(g_file_read(source.get(), nullptr, &raw));
  auto error = support::GErrorPtr::adopt(raw);
  // The file may have been removed or locked since the drop. The answer names only the file, not
  // its path.
  if (!stream) {
    finish_not_found(request, file.name);
    return;
  }
  // The page asks for a big file a range at a time; each range is read here
  // whole and bounded, the rest of the file stays on disk.
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  SoupRange* ranges = nullptr;
  // The parse fails when there is no usable Range header, and the whole file is then streamed
  // below.
  int count = 0;
  if (headers &&
      soup_message_headers_get_ranges(headers, static_cast<goffset>(file.size), &ranges, &count)) {
    // Frees the range array on each return from this block.
    std::unique_ptr<SoupRange, void (*)(SoupRange*)> owned(ranges,
                                                           [](SoupRange* held) { g_free(held); });
    // Both ends are inclusive, so 0-1023 is 1024 bytes. Several ranges at once give length 0 and
    // are refused with 416. The limit is 16777216 bytes: 0-16777215 is served, 0-16777216 is not.
    const auto length = count == 1 ? ranges[0].end - ranges[0].start + 1 : 0;
    if (length <= 0 || length > k_max_drop_range_bytes) {
      finish_with_status(request, 416, "", "text/plain");
      return;
    }
    std::string bytes(static_cast<std::size_t>(length), '\0');
    gsize read = 0;
    GError* failure = nullptr;
    // The read runs only if the seek worked, so at most one of them sets the error.
    const bool ok =
        g_seekable_seek(G_SEEKABLE(stream.get()), ranges[0].start, G_SEEK_SET, nullptr, &failure) &&
        g_input_stream_read_all(G_INPUT_STREAM(stream.get()), bytes.data(), bytes.size(), &read,
                                nullptr, &failure);
    auto read_error = support::GErrorPtr::adopt(failure);
    if (!ok) {
      finish_not_found(request, file.name);
      return;
    }
    // Reaching the end of the file early is not an error for read_all. If the file has shrunk
    // since the drop, this cuts the zero bytes left at the end of the buffer.
    bytes.resize(read);
    finish_with_status(request, 206, std::move(bytes), file.mime_type);
    return;
  }
  // Streamed, so a large video never sits in memory whole.
  finish_with_stream(request, G_INPUT_STREAM(stream.get()), static_cast<gint64>(file.size),
                     file.mime_type);
}

} // namespace shell::gtk
