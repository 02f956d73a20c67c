/*
 * Tables of navigation requests and the verdict expected for each: load in the view, hand over to
 * the system, or refuse. The first table varies the kind of navigation, the address and the user's
 * gesture. The second fixes the kind to a sub-frame's response and varies the address and the MIME
 * type. The two stages depend on each other: an action does not know its frame yet, so what it
 * lets through is judged again when the response arrives.
 */
#include <gtest/gtest.h>

#include "navigation.h"

namespace {

using namespace shell;
using Kind = NavigationKind;
using Verdict = NavigationVerdict;

// The same address can get different verdicts by kind. The app's blob passes as an action but is
// refused as the main frame's response, and about:blank is refused in both.
TEST(Navigation, VerdictsByWhatTheEngineKnows) {
  // `gesture` tells what the user did to start the navigation. It decides whether an outside
  // address may leave for another program.
  struct Case {
    Kind kind;
    const char* uri;
    Gesture gesture;
    Verdict verdict;
  };
  // Addresses used in several rows. The blob ones carry the origin that made them after "blob:",
  // so the verdict has to look at that inner part and not just at the scheme.
  constexpr const char* k_blank = "about:blank";
  constexpr const char* k_srcdoc = "about:srcdoc";
  constexpr const char* k_viewer = "webkit-pdfjs-viewer://pdfjs/web/viewer.html?file=";
  constexpr const char* k_viewer_blob = "blob:webkit-pdfjs-viewer://pdfjs/6f1c";
  constexpr const char* k_app_blob = "blob:tevarion://localhost/6f1c";
  const Case cases[] = {
      // A navigation of an unknown frame: only what a response checks again.
      {Kind::Action, "tevarion://localhost/suites", Gesture::None, Verdict::Allow},
      {Kind::Action, "tevarion://localhost", Gesture::LinkClick, Verdict::Allow},
      {Kind::Action, k_app_blob, Gesture::None, Verdict::Allow},
      {Kind::Action, k_viewer_blob, Gesture::LinkClick, Verdict::Allow},
      {Kind::Action, "data:text/html,x", Gesture::None, Verdict::Allow},
      // These load without a response, so the main frame would keep them.
      {Kind::Action, k_blank, Gesture::None, Verdict::Refuse},
      {Kind::Action, k_blank, Gesture::LinkClick, Verdict::Refuse},
      {Kind::Action, k_srcdoc, Gesture::None, Verdict::Refuse},
      {Kind::Action, k_viewer, Gesture::None, Verdict::Refuse},
      {Kind::Action, "about:blank#x", Gesture::None, Verdict::Refuse},
      {Kind::Action, "file:///etc/passwd", Gesture::LinkClick, Verdict::Refuse},
      {Kind::Action, "tevarion://localhost.evil/", Gesture::None, Verdict::Refuse},
      {Kind::Action, "https://example.com/", Gesture::None, Verdict::Refuse},
      {Kind::Action, "https://example.com/", Gesture::Other, Verdict::Refuse},
      {Kind::Action, "https://example.com/", Gesture::LinkClick, Verdict::OpenExternally},
      {Kind::Action, "mailto:qa@example.com", Gesture::LinkClick, Verdict::OpenExternally},
      {Kind::Action, "tel:+1555", Gesture::LinkClick, Verdict::OpenExternally},
      {Kind::Action, "ftp://example.com/", Gesture::LinkClick, Verdict::Refuse},
      // New windows never open in the view.
      {Kind::NewWindow, "https://example.com/", Gesture::Other, Verdict::OpenExternally},
      {Kind::NewWindow, "https://example.com/", Gesture::None, Verdict::Refuse},
      {Kind::NewWindow, "tevarion://localhost/suites", Gesture::LinkClick, Verdict::Refuse},
      {Kind::NewWindow, "file:///tmp/x", Gesture::LinkClick, Verdict::Refuse},
      // The main frame stays on the app's origin without exception.
      {Kind::MainFrameResponse, "tevarion://localhost/index.html", Gesture::None, Verdict::Allow},
      {Kind::MainFrameResponse, "tevarion://localhost?x", Gesture::None, Verdict::Allow},
      {Kind::MainFrameResponse, k_app_blob, Gesture::None, Verdict::Refuse},
      {Kind::MainFrameResponse, k_viewer, Gesture::None, Verdict::Refuse},
      {Kind::MainFrameResponse, k_viewer_blob, Gesture::None, Verdict::Refuse},
      {Kind::MainFrameResponse, k_blank, Gesture::None, Verdict::Refuse},
      {Kind::MainFrameResponse, "data:text/html,x", Gesture::None, Verdict::Refuse},
      {Kind::MainFrameResponse, "https://example.com/", Gesture::None, Verdict::Refuse},
      {Kind::MainFrameResponse, "tevarion://localhost.evil/", Gesture::None, Verdict::Refuse},
  };
  for (const auto& c : cases) {
    // Scoped enums have no stream output of their own, so kind and gesture are printed as numbers.
    EXPECT_EQ(navigation_verdict(c.kind, c.uri, c.gesture), c.verdict)
        << c.uri << " kind " << static_cast<int>(c.kind) << " gesture "
        << static_cast<int>(c.gesture);
  }
}

// A sub-frame's document is judged with the type it arrived with: a blob of
// the app's origin that holds a page would run with the app's rights.
TEST(Navigation, SubFramesShowOnlyInertDocuments) {
  // `mime_type` is the type as the response states it, so it may hold capitals, parameters or
  // nothing at all.
  struct Case {
    const char* uri;
    const char* mime_type;
    Verdict verdict;
  };
  constexpr const char* k_app_blob = "blob:tevarion://localhost/6f1c";
  const Case cases[] = {
      {"tevarion://localhost/x", "text/html", Verdict::Allow},
      {"webkit-pdfjs-viewer://pdfjs/web/viewer.html?file=", "text/html", Verdict::Allow},
      {"blob:webkit-pdfjs-viewer://pdfjs/6f1c", "application/pdf", Verdict::Allow},
      {"about:blank", "", Verdict::Allow},
      {k_app_blob, "application/pdf", Verdict::Allow},
      {k_app_blob, "Application/PDF; x=1", Verdict::Allow},
      {k_app_blob, "image/png", Verdict::Allow},
      {k_app_blob, "video/webm", Verdict::Allow},
      {k_app_blob, "audio/mpeg", Verdict::Allow},
      {k_app_blob, "text/plain;charset=utf-8", Verdict::Allow},
      {k_app_blob, "text/html", Verdict::Refuse},
      {k_app_blob, "application/xhtml+xml", Verdict::Refuse},
      {k_app_blob, "image/svg+xml", Verdict::Refuse},
      {k_app_blob, "text/xml", Verdict::Refuse},
      {k_app_blob, "", Verdict::Refuse},
      {k_app_blob, "video/", Verdict::Refuse},
      {"data:image/png;base64,AA", "image/png", Verdict::Allow},
      {"data:text/html,x", "text/html", Verdict::Refuse},
      {"data:image/svg+xml,x", "image/svg+xml", Verdict::Refuse},
      // Same-origin with its parent and never used by the app.
      {"about:srcdoc", "text/html", Verdict::Refuse},
      {"https://example.com/", "application/pdf", Verdict::Refuse},
      {"blob:https://example.com/1", "application/pdf", Verdict::Refuse},
      {"file:///etc/passwd", "text/plain", Verdict::Refuse},
  };
  for (const auto& c : cases) {
    // The gesture is None throughout, so a verdict here can depend only on the address and the
    // type.
    EXPECT_EQ(navigation_verdict(Kind::SubFrameResponse, c.uri, Gesture::None, c.mime_type),
              c.verdict)
        << c.uri << " as " << c.mime_type;
  }
}

} // namespace
