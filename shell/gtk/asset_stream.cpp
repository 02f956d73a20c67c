/*
 * Presents an opened asset as a GIO input stream. Reads are served from a buffer that starts as
 * the asset's head; once it is used up, the next read refills it from the decoder, if the asset
 * has one. Synchronous and asynchronous reads share one function, and the asynchronous entry
 * decides beforehand whether that read will decode and so belongs on a worker thread. The stream
 * owns its body from creation until finalisation.
 */
#include "asset_stream.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The engine reads a few KiB at a time; decoding this much at once keeps the
// trips to a worker thread few.
constexpr std::size_t k_decoded_chunk = std::size_t{256} * 1024;

struct AssetBody {
  shell::OpenedAsset asset;
  // Decoded and not read yet from `offset` on; the head to begin with.
  std::string decoded;
  std::size_t offset = 0;

  // False while buffered bytes remain, when the asset has no decoder, and when the decoder is
  // done; in the last two cases an empty buffer means the end of the stream.
  [[nodiscard]] bool must_decode() const {
    return offset == decoded.size() && asset.rest && !asset.rest->at_end();
  }
};

struct ReadJob {
  void* buffer;
  gsize count;
};

} // namespace

G_BEGIN_DECLS
G_DECLARE_FINAL_TYPE(TevarionAssetStream, tevarion_asset_stream, TEVARION, ASSET_STREAM,
                     GInputStream)
G_END_DECLS

struct _TevarionAssetStream {
  GInputStream parent_instance;
  // A raw pointer, because GObject allocates the instance without running C++ constructors or
  // destructors.
  AssetBody* body;
};

G_DEFINE_TYPE(TevarionAssetStream, tevarion_asset_stream, G_TYPE_INPUT_STREAM)

namespace {

gssize read_asset(GInputStream* stream, void* buffer, gsize count, GCancellable* /*cancellable*/,
                  GError** error) {
  AssetBody& body = *TEVARION_ASSET_STREAM(stream)->body;
  if (count == 0)
    return 0;
  // A refill waits until the buffer is empty, so a read may come back short: with 10 bytes left, a
  // request for 4096 returns 10.
  if (body.must_decode()) {
    body.decoded.resize(k_decoded_chunk);
    body.offset = 0;
    std::size_t filled = 0;
    // The decoder may give less than was asked, so it is called until the chunk is full or it
    // reports 0.
    while (filled < body.decoded.size()) {
      const std::optional<std::size_t> size =
          body.asset.rest->read({body.decoded.data() + filled, body.decoded.size() - filled});
      if (!size) {
        body.decoded.clear();
        g_set_error(error, G_IO_ERROR, G_IO_ERROR_INVALID_DATA, "%s is corrupt",
                    body.asset.key.c_str());
        return -1;
      }
      if (*size == 0)
        break;
      filled += *size;
    }
    // Cuts off the unfilled part, which would otherwise be served as data. If nothing was decoded,
    // the read returns 0, the end of the stream.
    body.decoded.resize(filled);
  }
  const std::size_t size = std::min<std::size_t>(count, body.decoded.size() - body.offset);
  std::memcpy(buffer, body.decoded.data() + body.offset, size);
  body.offset += size;
  return static_cast<gssize>(size);
}

void return_read(GTask* task, gssize size, GError* error) {
  if (size < 0)
    g_task_return_error(task, error);
  else
    g_task_return_int(task, size);
}

// Bytes already decoded are copied at once, as from memory; only decoding
// goes to a worker thread.
void read_asset_async(GInputStream* stream, void* buffer, gsize count, int priority,
                      GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
  GTask* task = g_task_new(stream, cancellable, callback, data);
  g_task_set_priority(task, priority);
  // Looking at the body here needs no lock, because GInputStream allows one pending operation at a
  // time.
  if (!TEVARION_ASSET_STREAM(stream)->body->must_decode()) {
    GError* error = nullptr;
    return_read(task, read_asset(stream, buffer, count, cancellable, &error), error);
    g_object_unref(task);
    return;
  }
  g_task_set_task_data(task, new ReadJob{buffer, count},
                       [](gpointer job) { delete static_cast<ReadJob*>(job); });
  g_task_run_in_thread(task, [](GTask* task, gpointer source, gpointer job, GCancellable* cancel) {
    const auto& read = *static_cast<ReadJob*>(job);
    GError* error = nullptr;
    return_read(task, read_asset(G_INPUT_STREAM(source), read.buffer, read.count, cancel, &error),
                error);
  });
  // The running task holds its own reference.
  g_object_unref(task);
}

gssize read_asset_finish(GInputStream* /*stream*/, GAsyncResult* result, GError** error) {
  return g_task_propagate_int(G_TASK(result), error);
}

void finalize_asset(GObject* object) {
  delete TEVARION_ASSET_STREAM(object)->body;
  G_OBJECT_CLASS(tevarion_asset_stream_parent_class)->finalize(object);
}

} // namespace

static void tevarion_asset_stream_class_init(TevarionAssetStreamClass* type) {
  G_OBJECT_CLASS(type)->finalize = finalize_asset;
  G_INPUT_STREAM_CLASS(type)->read_fn = read_asset;
  G_INPUT_STREAM_CLASS(type)->read_async = read_asset_async;
  G_INPUT_STREAM_CLASS(type)->read_finish = read_asset_finish;
}

static void tevarion_asset_stream_init(TevarionAssetStream* /*stream*/) {}

namespace shell::gtk {

GInputStream* asset_stream_new(OpenedAsset asset) {
  auto* stream =
      static_cast<TevarionAssetStream*>(g_object_new(tevarion_asset_stream_get_type(), nullptr));
  // The head is taken out before the asset itself is moved into the body, where it becomes the
  // first buffer.
  std::string head = std::move(asset.head);
  stream->body = new AssetBody{std::move(asset), std::move(head)};
  return G_INPUT_STREAM(stream);
}

} // namespace shell::gtk
