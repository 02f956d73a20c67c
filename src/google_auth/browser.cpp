/*
 * Hands a URL to the desktop's default handler through GIO and turns a launch failure into an
 * error carrying GLib's text. With test hooks built in and TEVARION_TEST_OPENED_LOG set, it
 * appends the URL to that log and launches nothing.
 */
#include <gio/gio.h>

#include <cstdlib>
#include <fmt/format.h>
#include <fstream>

#include "shell_support/glib.h"
#include "tevarion/google_auth.h"

namespace tevarion::google_auth {

shell::Result<void> open_in_browser(const std::string& url) {
#ifdef TEVARION_TEST_HOOKS
  // Test builds only: the opener's log stands in for the browser.
  if (const char* log = std::getenv("TEVARION_TEST_OPENED_LOG")) {
    std::ofstream out(log, std::ios::app | std::ios::binary);
    out << url << '\n';
    // Closing flushes the buffer, so a failed write shows in the stream state tested next.
    out.close();
    if (!out)
      return shell::make_error(fmt::format("couldn't write the opened-URL log {}", log));
    return {};
  }
#endif
  GError* raw = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &raw)) {
    auto error = shell::support::GErrorPtr::adopt(raw);
    return shell::make_error(shell::support::error_text(error.get()));
  }
  return {};
}

} // namespace tevarion::google_auth
