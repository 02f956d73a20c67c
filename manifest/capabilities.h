#pragma once

#include "shell/capability.h"

namespace manifest {

// What the window's pages may call of the plug-ins.
shell::CapabilityTable capability_table();

} // namespace manifest
