#pragma once

#include <sqlite3.h>

#include "shell_support/handles.h"

// Users of this header link SQLite themselves.
namespace shell::support {

namespace detail {
// close_v2 defers the close until every statement is finalized, so the order
// in which owners go away does not matter.
inline void close_sqlite(sqlite3* db) {
  sqlite3_close_v2(db);
}
inline void finalize_sqlite(sqlite3_stmt* statement) {
  sqlite3_finalize(statement);
}
} // namespace detail

using SqliteDb = Owned<sqlite3, detail::close_sqlite>;
using SqliteStmt = Owned<sqlite3_stmt, detail::finalize_sqlite>;

} // namespace shell::support
