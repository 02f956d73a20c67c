#pragma once

#include <cstddef>

#include "shell/command.h"

namespace tevarion {

// Entry names longer than this are refused.
inline constexpr std::size_t k_max_credential_entry_size = 512;

// The credential-store commands. Each blocks on the Secret Service, so the
// dispatcher runs them one at a time in arrival order: a write followed by a
// read of the same entry always reads what was written.
//
// credential_read {entry}: the secret text, or null when there is none.
void credential_read(shell::CommandCall call);
// credential_write {entry, secret}: stores or replaces the secret; null.
void credential_write(shell::CommandCall call);
// credential_delete {entry}: removes the entry if there is one; null.
void credential_delete(shell::CommandCall call);

} // namespace tevarion
