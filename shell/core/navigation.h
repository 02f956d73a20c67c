#pragma once

#include <cstdint>
#include <string_view>

namespace shell {

// The moments at which the engine lets the shell decide about a load.
enum class NavigationKind : std::uint8_t {
  // Some frame is about to navigate; the engine does not say which.
  Action,
  // A link or a script asks for a new window.
  NewWindow,
  // The response for the main frame's document arrived.
  MainFrameResponse,
  // The response for a sub-frame's document arrived.
  SubFrameResponse,
};

// What the user did to start a navigation.
enum class Gesture : std::uint8_t { None, Other, LinkClick };

enum class NavigationVerdict : std::uint8_t {
  Allow,
  Refuse,
  // Refuse here and hand the URI to the system's handler.
  OpenExternally,
};

// The main frame stays on the app's origin. Sub-frames show the app, the
// built-in PDF viewer, and blobs and data of inert types only (`mime_type`,
// the response's, counts for sub-frame responses alone): a blob of the app's
// origin holding a page would run with the app's rights. A navigation action
// cannot tell frames apart, so it lets through only what a response decision
// checks again: targets that load without a response (about:, the PDF
// viewer's own pages) could only ever matter to the main frame, and stay out.
[[nodiscard]] NavigationVerdict navigation_verdict(NavigationKind kind, std::string_view uri,
                                                   Gesture gesture,
                                                   std::string_view mime_type = {});

// http, https, mailto and tel: what the system's handler opens for the user.
[[nodiscard]] bool is_external_scheme(std::string_view uri);

} // namespace shell
