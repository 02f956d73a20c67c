// The statements of bench/sql.mjs run natively on SQLite and through the sql
// plug-in object in this process, so the page-side figures can be split into
// SQLite's own time, the plug-in's (threads, binding, JSON text) and the
// bridge's (message, reply string, JSON.parse in the page).
//
//   sql_bench [runs]   prints one JSON object of medians in milliseconds

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/allocator.h"
#include "shell/plugins.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Both runs insert this many rows, and the native select must read exactly as many back.
constexpr int k_rows = 1000;
// The primary key makes a repeated id fail, so a database can take the generated rows once. There
// is no index on user_email.
constexpr const char* k_create = "CREATE TABLE IF NOT EXISTS bench (id TEXT PRIMARY KEY, "
                                 "user_email TEXT NOT NULL, timestamp TEXT NOT NULL, "
                                 "data TEXT NOT NULL)";
constexpr const char* k_insert =
    "INSERT INTO bench (id, user_email, timestamp, data) VALUES ($1, $2, $3, $4)";
// Every generated row has the same user, so this returns the whole table, and SQLite has to sort
// it by timestamp.
constexpr const char* k_select =
    "SELECT id, timestamp, data FROM bench WHERE user_email = $1 ORDER BY timestamp DESC";

// Must match rowValues in bench/sql.mjs.
struct Row {
  std::string id, user, timestamp, data;
};
// Row 75 gets minute 1, second 15 and millisecond 075, so "2024-01-01T00:01:15.075Z", and suite 75
// % 7 = 5. The stamps of rows 0 to 999 are all different, which gives the select one definite
// order.
Row row(int i) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "2024-01-01T00:%02d:%02d.%03dZ", (i / 60) % 60, i % 60,
                i % 1000);
  // The data column is itself JSON text with escaped quotes, so it is escaped a second time when
  // it travels inside the plug-in's JSON arguments.
  std::string data = R"({"id":"row-)" + std::to_string(i) +
                     R"(","message":"Generated test cases for \"Checkout\" with )" +
                     std::string(200, 'x') + R"(","suiteId":"suite-)" + std::to_string(i % 7) +
                     R"(","timestamp":")" + stamp + R"("})";
  return {"row-" + std::to_string(i), "bench@example.com", stamp, std::move(data)};
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's order alone. {5, 1, 3} gives 3 and {4, 1, 3, 2}
// gives 2.5. Needs at least one value; the callers pass five selects or one figure per run.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Accepts DONE and ROW besides OK because it also judges sqlite3_step, which returns DONE for a
// finished insert. The message is that of the connection's latest call, so check before making
// another.
void check(int status, sqlite3* db, const char* what) {
  if (status != SQLITE_OK && status != SQLITE_DONE && status != SQLITE_ROW)
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// insert_ms is the total for all rows; select_ms is the median time of one select.
struct Figures {
  double insert_ms;
  double select_ms;
};

// What a plain C program would do: the same connection settings, each
// statement prepared, bound, stepped and finalized, each row's columns read.
Figures native_run(const fs::path& folder) {
  sqlite3* db = nullptr;
  // NOMUTEX drops the connection's own lock, which requires that no two threads use it at once;
  // here one thread does everything.
  check(sqlite3_open_v2((folder / "native.db").c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr),
        db, "open");
  sqlite3_busy_timeout(db, 5000);
  check(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), db, "wal");
  check(sqlite3_exec(db, k_create, nullptr, nullptr, nullptr), db, "create");

  // Built before the clock starts, so making the texts is not counted as insert time.
  std::vector<Row> rows;
  rows.reserve(k_rows);
  for (int i = 0; i < k_rows; ++i)
    rows.push_back(row(i));
  auto start = Clock::now();
  // No transaction is opened around the loop, so each insert commits by itself and the figure
  // includes k_rows commits.
  for (const auto& r : rows) {
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_prepare_v2(db, k_insert, -1, &statement, nullptr), db, "prepare");
    // Parameters count from 1, so values[0] goes to $1. SQLITE_STATIC means SQLite keeps the
    // pointers without copying; the strings in rows stay unchanged until after the statement is
    // finalized.
    const std::string* values[] = {&r.id, &r.user, &r.timestamp, &r.data};
    for (int i = 0; i < 4; ++i)
      sqlite3_bind_text64(statement, i + 1, values[i]->data(), values[i]->size(), SQLITE_STATIC,
                          SQLITE_UTF8);
    check(sqlite3_step(statement), db, "insert");
    sqlite3_finalize(statement);
  }
  const double insert_ms = ms_since(start);

  std::vector<double> selects;
  for (int run = 0; run < 5; ++run) {
    start = Clock::now();
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_prepare_v2(db, k_select, -1, &statement, nullptr), db, "prepare");
    sqlite3_bind_text(statement, 1, "bench@example.com", -1, SQLITE_STATIC);
    std::size_t bytes = 0;
    int count = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      for (int column = 0; column < 3; ++column) {
        const unsigned char* text = sqlite3_column_text(statement, column);
        // sqlite3_column_text comes first, so the byte count is that of the UTF-8 text just
        // fetched. The sum gives the reads a use, checked after the loop.
        bytes += static_cast<std::size_t>(sqlite3_column_bytes(statement, column)) + (text ? 1 : 0);
      }
      ++count;
    }
    sqlite3_finalize(statement);
    selects.push_back(ms_since(start));
    // The loop above ends on any result but a row, an error included, so the count is what tells a
    // complete read from a broken one.
    if (count != k_rows || bytes == 0)
      throw std::runtime_error("native select read " + std::to_string(count) + " rows");
  }
  // Every statement is finalized by now; sqlite3_close refuses to close a connection that still
  // has one.
  sqlite3_close(db);
  return {insert_ms, median(selects)};
}

// The least host the plug-in can run in: no windows, and page scripts and window events go
// nowhere. Config and data folder are the same, so the run's folder is the answer to either
// question. With no main loop, a posted task runs at once on the calling thread.
class BenchApp final : public shell::App {
public:
  explicit BenchApp(fs::path config) : m_config(std::move(config)) {}
  [[nodiscard]] const shell::AppContext& context() const override { return m_context; }
  shell::Window* window(std::string_view) override { return nullptr; }
  void post_to_main(std::function<void()> task) override { task(); }
  [[nodiscard]] fs::path config_dir() const override { return m_config; }
  [[nodiscard]] fs::path data_dir() const override { return m_config; }
  void exit(int) override {}
  void evaluate_in_page(std::string_view, std::string) override {}
  void on_window_event(std::function<void(const shell::WindowEvent&)>) override {}

private:
  shell::AppContext m_context;
  fs::path m_config;
};

// Turns the plug-in's reply callback into a blocking call. The callback holds the promise by
// reference, which works because get keeps this frame alive until the reply is set, on whichever
// thread that happens. An outcome other than a value becomes an exception, so a failed statement
// ends the benchmark.
shell::ReplyOutcome call(shell::Plugin& plugin, shell::App& app, std::string_view command,
                         std::string args_json) {
  std::promise<shell::ReplyOutcome> promise;
  auto future = promise.get_future();
  plugin.invoke(app, command,
                shell::CommandCall{.name = "plugin:sql|" + std::string(command),
                                   .args_json = std::move(args_json),
                                   .headers = {},
                                   .window_label = "main",
                                   .webview_label = "main",
                                   .origin = "tevarion://localhost",
                                   .grants = {},
                                   .reply = shell::Reply([&](shell::ReplyOutcome o) {
                                     promise.set_value(std::move(o));
                                   })});
  auto outcome = future.get();
  if (outcome.kind != shell::ReplyOutcome::Kind::Value)
    throw std::runtime_error(std::string(command) + " failed: " + outcome.payload);
  return outcome;
}

struct PluginFigures : Figures {
  std::size_t reply_bytes;
};

// The plug-in as the router drives it, each call awaited as the page does;
// the arguments are JSON text as the page sends them.
PluginFigures plugin_run(const fs::path& folder) {
  // Declared before the plug-in and so destroyed after it.
  BenchApp app(folder);
  auto plugin = shell::plugins::sql();
  if (!plugin->initialize(app).ok())
    throw std::runtime_error("initialize failed");
  const std::string db = "sqlite:plugin.db";
  call(*plugin, app, "load", nlohmann::json{{"db", db}}.dump());
  call(*plugin, app, "execute", nlohmann::json{{"db", db}, {"query", k_create}}.dump());

  // The arguments are serialized ahead of the clock, so the insert figure starts from finished
  // JSON text, as a message from the page would.
  std::vector<std::string> calls;
  calls.reserve(k_rows);
  for (int i = 0; i < k_rows; ++i) {
    Row r = row(i);
    calls.push_back(nlohmann::json{
        {"db", db}, {"query", k_insert}, {"values", {r.id, r.user, r.timestamp, r.data}}}
                        .dump());
  }
  auto start = Clock::now();
  // Each string is moved out, so calls is spent after this loop. call waits for its reply, so one
  // insert is under way at a time.
  for (auto& args : calls)
    call(*plugin, app, "execute", std::move(args));
  const double insert_ms = ms_since(start);

  std::vector<double> selects;
  std::size_t reply_bytes = 0;
  const std::string select_args =
      nlohmann::json{{"db", db}, {"query", k_select}, {"values", {"bench@example.com"}}}.dump();
  for (int run = 0; run < 5; ++run) {
    start = Clock::now();
    // select_args is passed by copy because all five runs use it.
    auto outcome = call(*plugin, app, "select", select_args);
    selects.push_back(ms_since(start));
    reply_bytes = outcome.payload.size();
  }
  return {{insert_ms, median(selects)}, reply_bytes};
}

} // namespace

int main(int argc, char** argv) {
  // As the host does: with glibc's defaults the plug-in's thread hands the
  // pages of each select back and faults them in again.
  shell::configure_allocator();
  // Text that is not a number reads as 0 and is raised to 1, so the medians always have a value.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // mkdtemp replaces the X characters in place, so this must be a writable string, and root is
  // taken from it afterwards.
  std::string pattern = (fs::temp_directory_path() / "sql-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path root = pattern;
  int status = 0;
  try {
    std::vector<double> native_insert, native_select, plugin_insert, plugin_select;
    std::size_t reply_bytes = 0;
    for (int run = 0; run < runs; ++run) {
      // A fresh folder per run, with native.db and plugin.db side by side: a second pass over the
      // same database would fail on the id "row-0".
      const fs::path folder = root / std::to_string(run);
      fs::create_directories(folder);
      auto native = native_run(folder);
      auto in_process = plugin_run(folder);
      native_insert.push_back(native.insert_ms);
      native_select.push_back(native.select_ms);
      plugin_insert.push_back(in_process.insert_ms);
      plugin_select.push_back(in_process.select_ms);
      reply_bytes = in_process.reply_bytes;
    }
    // The select figures are medians of each run's median of five. The insert figures cover all
    // rows; divide by rows for the time of one.
    std::printf("%s\n", nlohmann::json{{"rows", k_rows},
                                       {"runs", runs},
                                       {"native_insert_ms", median(native_insert)},
                                       {"native_select_ms", median(native_select)},
                                       {"plugin_insert_ms", median(plugin_insert)},
                                       {"plugin_select_ms", median(plugin_select)},
                                       {"reply_bytes", reply_bytes}}
                            .dump()
                            .c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sql_bench: %s\n", e.what());
    status = 1;
  }
  // Reached after a failure too, since the exception is caught above. By then both runs have
  // returned or unwound, and the plug-in object is gone.
  fs::remove_all(root);
  return status;
}
