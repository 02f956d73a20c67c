#pragma once

#include <string>
#include <string_view>

#include "scheme_routes.h"

namespace shell::gtk {

// The name of the script message handler the page script posts to.
inline constexpr const char* k_message_handler = "tevarion";
// The message by which the bridge script asks for one piece of a large reply.
inline constexpr std::string_view k_reply_piece_command = "tevarion:reply-piece";

// The page script: the bridge object, carrying this launch's token, and the
// hand-over of files dropped from outside the window.
std::string bridge_script(std::string_view token);

} // namespace shell::gtk
