#pragma once

#include <string>
#include <string_view>

#include "scheme_routes.h"

namespace shell::gtk {

// The name of the script message handler the page script posts to.
inline constexpr const char* k_message_handler = "tevarion";

// The page script: the bridge object, carrying this launch's token, and the
// hand-over of files dropped from outside the window.
std::string bridge_script(std::string_view token);

} // namespace shell::gtk
