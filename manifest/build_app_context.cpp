#include "manifest/build_app_context.h"

#include <stdexcept>

#include "capabilities.h"

namespace manifest {

namespace {

constexpr unsigned char k_window_icon[] = {
#include "window_icon.inc"
};
static_assert(sizeof(k_window_icon) == std::size_t{32} * 32 * 4);

template <typename T> T parsed(shell::Result<T> result) {
  if (!result.ok())
    throw std::runtime_error(result.error().message);
  return std::move(result).value();
}

shell::WindowConfig main_window() {
  shell::WindowConfig window;
  window.label = "main";
  window.create = true;
  window.url = "index.html";
  window.title = TEVARION_PRODUCT_NAME;
  window.width = 800;
  window.height = 600;
  window.center = false;
  window.resizable = true;
  window.maximizable = true;
  window.minimizable = true;
  window.closable = true;
  // The pages draw their own title bar and window buttons.
  window.decorations = false;
  window.shadow = true;
  window.transparent = false;
  window.fullscreen = false;
  window.maximized = false;
  window.visible = true;
  window.focus = true;
  window.focusable = true;
  window.always_on_top = false;
  window.always_on_bottom = false;
  window.visible_on_all_workspaces = false;
  window.skip_taskbar = false;
  window.content_protected = false;
  // Files dropped on the window reach the pages as drop events.
  window.drag_drop_enabled = false;
  window.use_https_scheme = false;
  // Local storage and IndexedDB must outlive the process.
  window.incognito = false;
  window.zoom_hotkeys_enabled = false;
  window.browser_extensions_enabled = false;
  window.javascript_disabled = false;
  window.allow_link_preview = true;
  window.general_autofill_enabled = true;
  return window;
}

// Every page the host serves carries this policy, with the digests of the
// export's own inline scripts added to script-src: a tag injected into a page
// runs nothing. What the app itself needs: workers from blob: (the regex
// runner, the backup writer) and from the app (the video engine, which
// compiles WebAssembly), styles set inline by the components, images from
// data:/blob: and the remote images of Markdown, and the model vendors' and
// the video engine's addresses, which the page fetches itself on https.
// Viewer frames show blobs (the PDF viewer nests a frame of its own scheme).
constexpr const char* k_content_security_policy =
    "default-src 'self'; "
    "script-src 'self' 'wasm-unsafe-eval'; "
    "style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob: https: http:; "
    "media-src 'self' blob:; "
    "font-src 'self' data:; "
    "worker-src 'self' blob:; "
#ifdef TEVARION_TEST_HOOKS
    // Test builds point the vendors at loopback fakes.
    "connect-src 'self' blob: data: https: http://127.0.0.1:* http://localhost:*; "
#else
    "connect-src 'self' blob: data: https:; "
#endif
    "frame-src blob: webkit-pdfjs-viewer:; "
    "object-src 'none'; "
    "base-uri 'none'; "
    "form-action 'none'";

} // namespace

shell::AppContext build_app_context(shell::AssetTable assets) {
  shell::AppContext context;
  auto& config = context.config;
  config.identity = {TEVARION_PRODUCT_NAME, TEVARION_VERSION, TEVARION_IDENTIFIER};
  config.windows.push_back(main_window());
  config.security = {k_content_security_policy, std::nullopt};
  config.build.dev_url = parsed(shell::parse_absolute_url("http://localhost:3000/"));
  config.build.frontend_dist = "../web/out";
  config.bundle.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                         "icons/icon.icns", "icons/icon.ico"};
  config.plugins["updater"] = {
      {"endpoints", nlohmann::json::array({TEVARION_UPDATER_ENDPOINT})},
      {"pubkey", TEVARION_UPDATER_PUBKEY},
  };

  context.assets = assets;
  context.default_window_icon = {k_window_icon, 32, 32};
  context.package_info = {TEVARION_PRODUCT_NAME, parsed(shell::parse_semver(TEVARION_VERSION)),
                          "you", "A desktop workspace"};
  context.capabilities = capability_table();
  return context;
}

} // namespace manifest
