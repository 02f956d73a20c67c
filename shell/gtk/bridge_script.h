#pragma once

#include <string>
#include <string_view>

namespace shell::gtk {

// The name of the script message handler the page script posts to.
inline constexpr const char* k_message_handler = "tevarion";
// Scheme routes of the page script: dropped files, commands that carry raw
// bytes, and byte replies waiting to be fetched.
inline constexpr std::string_view k_drop_list_path = "/__tevarion/drop";
inline constexpr std::string_view k_ipc_path = "/__tevarion/ipc";
inline constexpr std::string_view k_reply_path = "/__tevarion/reply";

// The page script: the bridge object, carrying this launch's token, and the
// hand-over of files dropped from outside the window.
std::string bridge_script(std::string_view token);

} // namespace shell::gtk
