/*
 * Decides whether a load may proceed, is refused or goes to the system's handler, from the kind of
 * event, the URI, the user's gesture and, for sub-frame responses, the MIME type. Actions are
 * judged loosely where a response decision follows, and the response rules then apply the frame's
 * own limits. What no rule names is refused.
 */
#include "navigation.h"

#include <array>
#include <string>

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

// Drops parameters, trailing blanks and letter case so that types compare by plain equality:
// "Text/Plain ; charset=utf-8" becomes "text/plain".
std::string lower_essence(std::string_view mime_type) {
  std::string essence(mime_type.substr(0, mime_type.find(';')));
  while (!essence.empty() && (essence.back() == ' ' || essence.back() == '\t'))
    essence.pop_back();
  for (char& c : essence) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return essence;
}

// Types the engine shows without running anything of the document's own.
bool is_inert_type(std::string_view mime_type) {
  constexpr std::array<std::string_view, 8> exact{
      "application/pdf", "text/plain", "image/png", "image/jpeg",
      "image/gif",       "image/webp", "image/bmp", "image/avif",
  };
  const std::string essence = lower_essence(mime_type);
  // Both prefixes are six characters long, so a bare "video/" with no subtype is refused.
  if (essence.starts_with("video/") || essence.starts_with("audio/"))
    return essence.size() > 6;
  // SVG is absent from the list and so refused, because an SVG document can carry script.
  for (std::string_view type : exact) {
    if (essence == type)
      return true;
  }
  return false;
}

bool is_frame_content(std::string_view uri, std::string_view mime_type) {
  constexpr std::array<std::string_view, 2> viewer{
      "webkit-pdfjs-viewer://",
      "blob:webkit-pdfjs-viewer://",
  };
  if (uri == "about:blank" || is_app_uri(uri) || starts_with_any(uri, viewer))
    return true;
  // is_app_uri does not hold for an app blob, whose origin comes out with "blob:" in front of the
  // scheme, so such a blob always has to pass the type check here.
  if (uri.starts_with("blob:tevarion://localhost/") || uri.starts_with("data:"))
    return is_inert_type(mime_type);
  return false;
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

NavigationVerdict navigation_verdict(NavigationKind kind, std::string_view uri, Gesture gesture,
                                     std::string_view mime_type) {
  switch (kind) {
  case NavigationKind::NewWindow:
    // Any gesture is enough for a new window, whereas an action below needs a link click before it
    // may leave the app.
    return open_or_refuse(uri, gesture != Gesture::None);
  case NavigationKind::MainFrameResponse:
    return is_app_uri(uri) ? NavigationVerdict::Allow : NavigationVerdict::Refuse;
  case NavigationKind::SubFrameResponse:
    return is_frame_content(uri, mime_type) ? NavigationVerdict::Allow : NavigationVerdict::Refuse;
  case NavigationKind::Action:
    if (is_app_uri(uri) || is_checked_again(uri))
      return NavigationVerdict::Allow;
    return open_or_refuse(uri, gesture == Gesture::LinkClick);
  }
  // Each case above returns, so this answers only a kind outside the enumerators, and does so by
  // refusing.
  return NavigationVerdict::Refuse;
}

} // namespace shell
