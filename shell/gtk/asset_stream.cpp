#include "asset_stream.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

struct AssetBody {
  shell::OpenedAsset asset;
  std::size_t offset = 0;
};

} // namespace

G_BEGIN_DECLS
G_DECLARE_FINAL_TYPE(TevarionAssetStream, tevarion_asset_stream, TEVARION, ASSET_STREAM,
                     GInputStream)
G_END_DECLS

struct _TevarionAssetStream {
  GInputStream parent_instance;
  AssetBody* body;
};

G_DEFINE_TYPE(TevarionAssetStream, tevarion_asset_stream, G_TYPE_INPUT_STREAM)

namespace {

gssize read_asset(GInputStream* stream, void* buffer, gsize count, GCancellable* /*cancellable*/,
                  GError** error) {
  AssetBody& body = *TEVARION_ASSET_STREAM(stream)->body;
  std::string& head = body.asset.head;
  if (count == 0)
    return 0;
  if (body.offset < head.size()) {
    const std::size_t size = std::min<std::size_t>(count, head.size() - body.offset);
    std::memcpy(buffer, head.data() + body.offset, size);
    body.offset += size;
    return static_cast<gssize>(size);
  }
  if (!body.asset.rest)
    return 0;
  const std::optional<std::size_t> size =
      body.asset.rest->read({static_cast<char*>(buffer), count});
  if (!size) {
    g_set_error(error, G_IO_ERROR, G_IO_ERROR_INVALID_DATA, "%s is corrupt",
                body.asset.key.c_str());
    return -1;
  }
  return static_cast<gssize>(*size);
}

void finalize_asset(GObject* object) {
  delete TEVARION_ASSET_STREAM(object)->body;
  G_OBJECT_CLASS(tevarion_asset_stream_parent_class)->finalize(object);
}

} // namespace

static void tevarion_asset_stream_class_init(TevarionAssetStreamClass* type) {
  G_OBJECT_CLASS(type)->finalize = finalize_asset;
  G_INPUT_STREAM_CLASS(type)->read_fn = read_asset;
}

static void tevarion_asset_stream_init(TevarionAssetStream* /*stream*/) {}

namespace shell::gtk {

GInputStream* asset_stream_new(OpenedAsset asset) {
  auto* stream =
      static_cast<TevarionAssetStream*>(g_object_new(tevarion_asset_stream_get_type(), nullptr));
  stream->body = new AssetBody{std::move(asset)};
  return G_INPUT_STREAM(stream);
}

} // namespace shell::gtk
