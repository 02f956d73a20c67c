#include "navigation.h"

#include <array>

#include "origin.h"

namespace shell {

namespace {

bool starts_with_any(std::string_view uri, const auto& prefixes) {
  for (std::string_view prefix : prefixes) {
    if (uri.starts_with(prefix))
      return true;
  }
  return false;
}

// Loads that reach a response decision, where the frame is known.
bool is_checked_again(std::string_view uri) {
  constexpr std::array<std::string_view, 3> prefixes{
      "blob:tevarion://localhost/",
      "blob:webkit-pdfjs-viewer://",
      "data:",
  };
  return starts_with_any(uri, prefixes);
}

bool is_frame_content(std::string_view uri) {
  constexpr std::array<std::string_view, 5> prefixes{
      "blob:tevarion://localhost/",
      "webkit-pdfjs-viewer://",
      "blob:webkit-pdfjs-viewer://",
      "about:srcdoc",
      "data:",
  };
  return uri == "about:blank" || is_app_uri(uri) || starts_with_any(uri, prefixes);
}

NavigationVerdict open_or_refuse(std::string_view uri, bool asked_by_user) {
  return asked_by_user && is_external_scheme(uri) ? NavigationVerdict::OpenExternally
                                                  : NavigationVerdict::Refuse;
}

} // namespace

bool is_external_scheme(std::string_view uri) {
  constexpr std::array<std::string_view, 4> prefixes{"http://", "https://", "mailto:", "tel:"};
  return starts_with_any(uri, prefixes);
}

NavigationVerdict navigation_verdict(NavigationKind kind, std::string_view uri, Gesture gesture) {
  switch (kind) {
  case NavigationKind::NewWindow:
    return open_or_refuse(uri, gesture != Gesture::None);
  case NavigationKind::MainFrameResponse:
    return is_app_uri(uri) ? NavigationVerdict::Allow : NavigationVerdict::Refuse;
  case NavigationKind::SubFrameResponse:
    return is_frame_content(uri) ? NavigationVerdict::Allow : NavigationVerdict::Refuse;
  case NavigationKind::Action:
    if (is_app_uri(uri) || is_checked_again(uri))
      return NavigationVerdict::Allow;
    return open_or_refuse(uri, gesture == Gesture::LinkClick);
  }
  return NavigationVerdict::Refuse;
}

} // namespace shell
