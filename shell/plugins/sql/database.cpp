#include "database.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <fmt/format.h>
#include <limits>
#include <strings.h>
#include <system_error>
#include <vector>

#include "json_text.h"

namespace shell::sql {

namespace {

constexpr std::string_view k_scheme = "sqlite:";
constexpr int k_busy_timeout_ms = 5000;
constexpr std::size_t k_max_file_name = 255;
constexpr std::size_t k_min_reply_reserve = 4096;

bool plain_file_name(std::string_view name) {
  if (name.empty() || name.size() > k_max_file_name || name == "." || name == "..")
    return false;
  // A leading ':' names SQLite's special databases (":memory:").
  if (name.front() == ':')
    return false;
  if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
    return false;
  // Only databases: the host keeps files of its own in the same folder (the
  // picked folders, SQLite's journals), and opening one would overwrite it.
  return name.size() > 3 && name.ends_with(".db");
}

// The position (1-based) in the values of the parameter at `index`: "$n",
// "?n", ":n" and "@n" take value n, a bare "?" its own index.
Result<std::size_t> value_position(sqlite3_stmt* statement, int index) {
  const char* name = sqlite3_bind_parameter_name(statement, index);
  if (name == nullptr)
    return static_cast<std::size_t>(index);
  std::string_view digits = std::string_view(name).substr(1);
  std::size_t position = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), position);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
      position == 0)
    return make_error(fmt::format("Unsupported parameter {}: values are bound by position to $1, "
                                  "$2 and so on",
                                  name));
  return position;
}

// Pragmas that only read, whatever their argument (a table or index name).
constexpr std::array<std::string_view, 7> k_reading_pragmas{
    "table_info", "table_xinfo", "table_list",      "index_list",
    "index_info", "index_xinfo", "foreign_key_list"};

bool equal_nocase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool is_reading_pragma(std::string_view name) {
  return std::any_of(k_reading_pragmas.begin(), k_reading_pragmas.end(),
                     [&](std::string_view known) { return equal_nocase(name, known); });
}

// Keeps every statement to the one database file: ATTACH could read another
// program's database or create files anywhere, VACUUM INTO writes a copy
// anywhere (VACUUM attaches a file itself, so both forms end here), a pragma
// with a value changes how the file is kept (journal off, writable schema, a
// temporary folder elsewhere), and fts3_tokenizer hands out raw pointers.
int authorize(void* user, int action, const char* first, const char* second,
              const char* /*database*/, const char* /*trigger*/) noexcept {
  auto* refusal = static_cast<Database::Refusal*>(user);
  try {
    switch (action) {
    case SQLITE_ATTACH:
      // Only VACUUM attaches while a statement runs.
      refusal->reason = refusal->stepping ? "VACUUM is not allowed"
                                          : "attaching another database file is not allowed";
      return SQLITE_DENY;
    case SQLITE_PRAGMA:
      if (second == nullptr || first == nullptr || is_reading_pragma(first))
        return SQLITE_OK;
      refusal->reason = fmt::format("setting PRAGMA {} is not allowed", first);
      return SQLITE_DENY;
    case SQLITE_FUNCTION:
      if (second == nullptr || !equal_nocase(second, "fts3_tokenizer"))
        return SQLITE_OK;
      refusal->reason = fmt::format("the function {} is not allowed", second);
      return SQLITE_DENY;
    default:
      return SQLITE_OK;
    }
  } catch (...) {
    return SQLITE_DENY;
  }
}

// Turns off what lets ordinary SQL corrupt the file or reach outside it.
bool harden(sqlite3* db, Database::Refusal* refusal) {
  const std::pair<int, int> settings[] = {
      {SQLITE_DBCONFIG_DEFENSIVE, 1},
      {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
      {SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0},
      {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0},
  };
  for (auto [option, value] : settings) {
    int now = -1;
    if (sqlite3_db_config(db, option, value, &now) != SQLITE_OK || now != value)
      return false;
  }
  sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
  return sqlite3_set_authorizer(db, authorize, refusal) == SQLITE_OK;
}

// A "file:" URI of an absolute path, every byte but the unreserved ones and
// "/" percent-encoded, so no character of the path reads as URI syntax.
std::string file_uri(const std::filesystem::path& path) {
  std::string uri = "file:";
  for (const unsigned char byte : path.native()) {
    if (std::isalnum(byte) != 0 || byte == '/' || byte == '-' || byte == '.' || byte == '_' ||
        byte == '~') {
      uri += static_cast<char>(byte);
      continue;
    }
    uri += fmt::format("%{:02X}", static_cast<unsigned>(byte));
  }
  return uri;
}

std::string parameter_label(sqlite3_stmt* statement, int index) {
  const char* name = sqlite3_bind_parameter_name(statement, index);
  return name ? std::string(name) : fmt::format("?{}", index);
}

} // namespace

Result<std::string> database_file_name(std::string_view connection) {
  if (!connection.starts_with(k_scheme) || !plain_file_name(connection.substr(k_scheme.size()))) {
    // Quoted as JSON: the string may hold anything, a NUL among it.
    std::string quoted;
    append_json_string(quoted, connection);
    return make_error(fmt::format("Invalid database connection string {}: expected \"sqlite:\" "
                                  "followed by the name of a .db file in the app's config folder",
                                  quoted));
  }
  return std::string(connection.substr(k_scheme.size()));
}

Result<Database> Database::open(const std::filesystem::path& folder, const std::string& file_name) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error)
    return make_error(
        fmt::format("Couldn't create folder {}: {}", folder.string(), error.message()));
  // An absolute path is never read as a "file:" URI.
  const std::filesystem::path path = std::filesystem::absolute(folder / file_name, error);
  if (error)
    return make_error(fmt::format("Couldn't open database {}: {}", (folder / file_name).string(),
                                  error.message()));
  sqlite3* raw = nullptr;
  // One thread owns the connection, so SQLite's own locking is not needed.
  const int flags =
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  const int status = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  auto db = support::SqliteDb::adopt(raw);
  const auto open_error = [&] {
    return make_error(fmt::format("Couldn't open database {}: {}", path.string(),
                                  db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(status)));
  };
  if (status != SQLITE_OK)
    return open_error();
  sqlite3_extended_result_codes(db.get(), 1);
  sqlite3_busy_timeout(db.get(), k_busy_timeout_ms);
  // Readers in other programs then never block our writes. This also reads
  // the file, so a file that is no database fails here, at load.
  if (sqlite3_exec(db.get(), "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
    const int code = sqlite3_extended_errcode(db.get()) & 0xff;
    // A folder that refuses writes: the WAL index cannot be made beside the
    // file, so it is read as it is, and every change is refused.
    if ((code == SQLITE_READONLY || code == SQLITE_CANTOPEN) &&
        std::filesystem::is_regular_file(path, error))
      return open_for_reading(path);
    return open_error();
  }
  return finish_open(std::move(db), path);
}

Result<Database> Database::open_for_reading(const std::filesystem::path& path) {
  sqlite3* raw = nullptr;
  const int flags =
      SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  const int status =
      sqlite3_open_v2((file_uri(path) + "?immutable=1").c_str(), &raw, flags, nullptr);
  auto db = support::SqliteDb::adopt(raw);
  if (status != SQLITE_OK || sqlite3_exec(db.get(), "SELECT count(*) FROM sqlite_schema", nullptr,
                                          nullptr, nullptr) != SQLITE_OK)
    return make_error(fmt::format("Couldn't open database {}: {}", path.string(),
                                  db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(status)));
  sqlite3_extended_result_codes(db.get(), 1);
  return finish_open(std::move(db), path);
}

Result<Database> Database::finish_open(support::SqliteDb db, const std::filesystem::path& path) {
  auto refusal = std::make_unique<Refusal>();
  if (!harden(db.get(), refusal.get()))
    return make_error(fmt::format("Couldn't open database {}: its safety settings could not be set",
                                  path.string()));
  return Database(std::move(db), std::move(refusal));
}

Result<ExecuteOutcome> Database::execute(std::string_view query, const nlohmann::json& values) {
  return run(query, values, nullptr);
}

Result<std::string> Database::select(std::string_view query, const nlohmann::json& values,
                                     const std::vector<std::string>& json_columns) {
  return select_in_pieces(query, values, json_columns, {}, 0);
}

Result<std::string> Database::select_in_pieces(std::string_view query, const nlohmann::json& values,
                                               const std::vector<std::string>& json_columns,
                                               const PieceOffer& offer, std::size_t piece_bytes) {
  std::string rows;
  // Growing a reply of a few hundred KiB step by step costs more than
  // building it: start from the size of the last one.
  rows.reserve(std::max(m_reply_size_hint, k_min_reply_reserve));
  rows += '[';
  Pieces pieces{.offer = offer ? &offer : nullptr, .bytes = piece_bytes};
  SHELL_TRY_ASSIGN(auto outcome, run(query, values, &rows, json_columns, &pieces));
  static_cast<void>(outcome);
  rows += ']';
  // After pieces the last one says nothing of the next reply's size.
  if (!pieces.taken)
    m_reply_size_hint = rows.size() + rows.size() / 8;
  return rows;
}

Error Database::database_error() const {
  if (!m_refusal->reason.empty())
    return make_error("Couldn't run the statement: " + m_refusal->reason);
  return make_error(fmt::format("error returned from database: (code: {}) {}",
                                sqlite3_extended_errcode(m_db.get()), sqlite3_errmsg(m_db.get())));
}

Result<void> Database::bind(sqlite3_stmt* statement, const nlohmann::json& values) {
  const int count = sqlite3_bind_parameter_count(statement);
  for (int index = 1; index <= count; ++index) {
    SHELL_TRY_ASSIGN(std::size_t position, value_position(statement, index));
    if (position > values.size())
      return make_error(fmt::format("No value for parameter {}: {} values given",
                                    parameter_label(statement, index), values.size()));
    const nlohmann::json& value = values[position - 1];
    int status = SQLITE_OK;
    switch (value.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
      status = sqlite3_bind_null(statement, index);
      break;
    case nlohmann::json::value_t::boolean:
      status = sqlite3_bind_int(statement, index, value.get<bool>() ? 1 : 0);
      break;
    case nlohmann::json::value_t::number_integer:
      status = sqlite3_bind_int64(statement, index, value.get<std::int64_t>());
      break;
    case nlohmann::json::value_t::number_unsigned: {
      // Past the range of INTEGER the value is kept as the page's own double.
      const auto number = value.get<std::uint64_t>();
      status = number <= static_cast<std::uint64_t>(INT64_MAX)
                   ? sqlite3_bind_int64(statement, index, static_cast<std::int64_t>(number))
                   : sqlite3_bind_double(statement, index, static_cast<double>(number));
      break;
    }
    case nlohmann::json::value_t::number_float:
      status = sqlite3_bind_double(statement, index, value.get<double>());
      break;
    case nlohmann::json::value_t::string: {
      // The values outlive the statement's run, so SQLite need not copy.
      const auto& text = value.get_ref<const std::string&>();
      status = sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC,
                                   SQLITE_UTF8);
      break;
    }
    case nlohmann::json::value_t::array:
    case nlohmann::json::value_t::object:
    case nlohmann::json::value_t::binary: {
      const std::string text = value.dump();
      status = sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                   SQLITE_UTF8);
      break;
    }
    }
    if (status != SQLITE_OK)
      return make_error(fmt::format("error returned from database: (code: {}) {}", status,
                                    sqlite3_errstr(status)));
  }
  return {};
}

namespace {

// The column names of a statement as JSON object keys, `"name":` each.
std::vector<std::string> column_keys(sqlite3_stmt* statement) {
  const int count = sqlite3_column_count(statement);
  std::vector<std::string> keys;
  keys.reserve(static_cast<std::size_t>(count));
  for (int column = 0; column < count; ++column) {
    std::string key;
    const char* name = sqlite3_column_name(statement, column);
    append_json_string(key, name ? name : "");
    key += ':';
    keys.push_back(std::move(key));
  }
  return keys;
}

void append_value(std::string& out, sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
  case SQLITE_INTEGER:
    append_json_integer(out, sqlite3_column_int64(statement, column));
    return;
  case SQLITE_FLOAT:
    append_json_real(out, sqlite3_column_double(statement, column));
    return;
  case SQLITE_TEXT: {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
    append_json_string(out, text ? std::string_view(text, size) : std::string_view());
    return;
  }
  case SQLITE_BLOB: {
    const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement, column));
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
    out += '[';
    for (std::size_t i = 0; i < size; ++i) {
      if (i > 0)
        out += ',';
      append_json_integer(out, bytes[i]);
    }
    out += ']';
    return;
  }
  default:
    out += "null";
    return;
  }
}

// Which columns of a statement were named as holding JSON.
std::vector<bool> json_flags(sqlite3_stmt* statement,
                             const std::vector<std::string>& json_columns) {
  const int count = sqlite3_column_count(statement);
  std::vector<bool> flags(static_cast<std::size_t>(count), false);
  for (int column = 0; column < count && !json_columns.empty(); ++column) {
    const char* name = sqlite3_column_name(statement, column);
    flags[static_cast<std::size_t>(column)] =
        name && std::find(json_columns.begin(), json_columns.end(), name) != json_columns.end();
  }
  return flags;
}

// " of table t, row id x" for a value of a table column whose row has its id
// in the select, so the user can find the bad row.
std::string row_of(sqlite3_stmt* statement, int column) {
  const char* table = sqlite3_column_table_name(statement, column);
  if (!table)
    return {};
  std::string where = fmt::format(" of table {}", table);
  for (int other = 0; other < sqlite3_column_count(statement); ++other) {
    const char* name = sqlite3_column_name(statement, other);
    if (!name || std::string_view(name) != "id" ||
        sqlite3_column_type(statement, other) == SQLITE_NULL)
      continue;
    const auto* id = reinterpret_cast<const char*>(sqlite3_column_text(statement, other));
    where += fmt::format(", row id {}", id ? id : "");
    break;
  }
  return where;
}

Result<void> append_json_text(std::string& out, sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
  const std::string_view value = text ? std::string_view(text, size) : std::string_view();
  // The page parses the whole reply; this only makes sure a value cannot
  // close its row and add rows of its own.
  if (!one_json_container(value))
    return make_error(fmt::format("Couldn't read column {}{} as JSON: it does not hold one JSON "
                                  "object or array",
                                  sqlite3_column_name(statement, column),
                                  row_of(statement, column)));
  out += value;
  return {};
}

} // namespace

Result<ExecuteOutcome> Database::run(std::string_view query, const nlohmann::json& values,
                                     std::string* rows,
                                     const std::vector<std::string>& json_columns, Pieces* pieces) {
  if (query.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return make_error("error returned from database: the query is too long");
  ExecuteOutcome outcome;
  const char* tail = query.data();
  const char* const end = query.data() + query.size();
  bool first_row = true;
  while (tail < end) {
    sqlite3_stmt* raw = nullptr;
    const char* next = nullptr;
    m_refusal->reason.clear();
    m_refusal->stepping = false;
    const int prepared =
        sqlite3_prepare_v2(m_db.get(), tail, static_cast<int>(end - tail), &raw, &next);
    auto statement = support::SqliteStmt::adopt(raw);
    if (prepared != SQLITE_OK)
      return database_error();
    // Guards against a text SQLite stops reading early (a NUL inside).
    if (next == nullptr || next <= tail)
      break;
    tail = next;
    if (!statement)
      continue; // only white space or a comment
    SHELL_TRY(bind(statement.get(), values));

    const sqlite3_int64 changes_before = sqlite3_total_changes64(m_db.get());
    std::vector<std::string> keys;
    std::vector<bool> as_json;
    m_refusal->stepping = true;
    for (;;) {
      const int stepped = sqlite3_step(statement.get());
      if (stepped == SQLITE_DONE)
        break;
      if (stepped != SQLITE_ROW)
        return database_error();
      if (rows == nullptr)
        continue;
      if (keys.empty()) {
        keys = column_keys(statement.get());
        as_json = json_flags(statement.get(), json_columns);
      }
      if (!first_row && pieces && pieces->offer && rows->size() >= pieces->bytes) {
        *rows += ']';
        if ((*pieces->offer)(*rows)) {
          pieces->taken = true;
          rows->clear();
          rows->reserve(pieces->bytes + pieces->bytes / 8);
          *rows += '[';
          first_row = true;
        } else {
          rows->pop_back();
          pieces->offer = nullptr;
        }
      }
      if (!first_row)
        *rows += ',';
      first_row = false;
      *rows += '{';
      for (std::size_t column = 0; column < keys.size(); ++column) {
        if (column > 0)
          *rows += ',';
        *rows += keys[column];
        if (as_json[column] &&
            sqlite3_column_type(statement.get(), static_cast<int>(column)) == SQLITE_TEXT) {
          SHELL_TRY(append_json_text(*rows, statement.get(), static_cast<int>(column)));
          continue;
        }
        append_value(*rows, statement.get(), static_cast<int>(column));
      }
      *rows += '}';
    }
    // sqlite3_changes keeps the count of the last INSERT, UPDATE or DELETE,
    // so it counts only when this statement changed something.
    if (sqlite3_total_changes64(m_db.get()) != changes_before)
      outcome.rows_affected += sqlite3_changes64(m_db.get());
  }
  outcome.last_insert_id = sqlite3_last_insert_rowid(m_db.get());
  return outcome;
}

} // namespace shell::sql
