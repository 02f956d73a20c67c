#pragma once

#include "shell/assets.h"
#include "shell/context.h"

namespace manifest {

// The whole description of the application, with `assets` as its asset
// provider. Throws when a constant of the build does not parse.
shell::AppContext build_app_context(shell::AssetTable assets);

} // namespace manifest
