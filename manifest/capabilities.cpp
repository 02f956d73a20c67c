#include "capabilities.h"

namespace manifest {

// No plug-in command is granted yet: every "plugin:" call is refused.
shell::CapabilityTable capability_table() {
  shell::CapabilityTable table;
  table.has_app_permissions = false;
  return table;
}

} // namespace manifest
