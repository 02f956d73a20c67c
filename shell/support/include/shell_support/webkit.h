#pragma once

#include <webkit2/webkit2.h>

#include "shell_support/handles.h"

namespace shell::support {

// WebKit's boxed types, counted apart from GObject.
using ScriptMessageReplyPtr = Ref<WebKitScriptMessageReply, webkit_script_message_reply_ref,
                                  webkit_script_message_reply_unref>;
using UserScriptPtr = Ref<WebKitUserScript, webkit_user_script_ref, webkit_user_script_unref>;
using SecurityOriginPtr =
    Ref<WebKitSecurityOrigin, webkit_security_origin_ref, webkit_security_origin_unref>;
using ApplicationInfoPtr =
    Ref<WebKitApplicationInfo, webkit_application_info_ref, webkit_application_info_unref>;

} // namespace shell::support
