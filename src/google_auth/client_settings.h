#pragma once

#include <string_view>

namespace tevarion::google_auth {

// The OAuth client the build was made with (build settings GOOGLE_CLIENT_ID
// and GOOGLE_CLIENT_SECRET); empty when it was made without one.
extern const std::string_view k_built_client_id;
extern const std::string_view k_built_client_secret;

} // namespace tevarion::google_auth
