#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"
#include "shell_support/sqlite.h"

namespace shell::sql {

// The file name of a connection string "sqlite:<file>". Only a plain file
// name is taken, so a page cannot open a database outside the config folder.
Result<std::string> database_file_name(std::string_view connection);

struct ExecuteOutcome {
  std::int64_t rows_affected = 0;
  std::int64_t last_insert_id = 0;
};

// One open SQLite database, used from one thread at a time.
class Database {
public:
  // Creates `folder` when missing; the database is in WAL mode and waits up
  // to 5 s for a lock another program holds. Statements reach this one file
  // only: attaching others, VACUUM and changing the file's settings are
  // refused. A file in a folder that refuses writes is opened for reading:
  // it is read as it is and every change fails as a read-only database.
  static Result<Database> open(const std::filesystem::path& folder, const std::string& file_name);

  // Runs every statement of `query` in order. `values` is an array: the
  // placeholder $n of any statement takes element n-1.
  Result<ExecuteOutcome> execute(std::string_view query, const nlohmann::json& values);
  // As execute, giving the rows of every statement as JSON text: an array of
  // objects keyed by column name, in column order. The TEXT of a column named
  // in `json_columns` goes in as it is, not quoted, when it is one JSON object
  // or array; otherwise the select fails. Records stored as JSON then reach
  // the page in one parse, with no escaping here and no string per record.
  Result<std::string> select(std::string_view query, const nlohmann::json& values,
                             const std::vector<std::string>& json_columns = {});
  // A select whose rows may leave in pieces while later rows are read: each
  // time the rows so far reach `piece_bytes` and another row follows, they
  // are offered as an array of their own; once one is taken, the text given
  // back is the last piece. After a declined offer the rows go whole.
  using PieceOffer = std::function<bool(std::string&)>;
  Result<std::string> select_in_pieces(std::string_view query, const nlohmann::json& values,
                                       const std::vector<std::string>& json_columns,
                                       const PieceOffer& offer, std::size_t piece_bytes);

  // Why the authorizer refused the statement that ran last; "" when it did not.
  struct Refusal {
    std::string reason;
    bool stepping = false;
  };

private:
  Database(support::SqliteDb db, std::unique_ptr<Refusal> refusal)
      : m_refusal(std::move(refusal)), m_db(std::move(db)) {}
  static Result<Database> open_for_reading(const std::filesystem::path& path);
  static Result<Database> finish_open(support::SqliteDb db, const std::filesystem::path& path);
  // Appends the rows to `rows` when given.
  struct Pieces {
    const PieceOffer* offer = nullptr;
    std::size_t bytes = 0;
    bool taken = false;
  };
  Result<ExecuteOutcome> run(std::string_view query, const nlohmann::json& values,
                             std::string* rows, const std::vector<std::string>& json_columns = {},
                             Pieces* pieces = nullptr);
  Result<void> bind(sqlite3_stmt* statement, const nlohmann::json& values);
  [[nodiscard]] Error database_error() const;

  // The authorizer's; on the heap so it stays put when the database moves,
  // and before m_db so it outlives the connection.
  std::unique_ptr<Refusal> m_refusal;
  support::SqliteDb m_db;
  std::size_t m_reply_size_hint = 0;
};

} // namespace shell::sql
