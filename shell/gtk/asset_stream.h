#pragma once

#include <gio/gio.h>

#include "asset_serving.h"

namespace shell::gtk {

// A stream of an opened asset: its head, then the rest decoded as the engine
// reads it. GIO runs the reads of a stream like this on its worker threads,
// so the decoding never holds up the main loop.
[[nodiscard]] GInputStream* asset_stream_new(OpenedAsset asset);

} // namespace shell::gtk
