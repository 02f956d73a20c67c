/*
 * Drives the SQL plugin as a page does, with a command name and JSON text, and compares the
 * replies and failure texts exactly. The SqlPlugin fixture owns a temporary root, a FakeApp whose
 * config folder lies below it, and the plugin. send passes a call on and returns a future; call
 * waits for it, and text, value, failure, execute and select build on that. The plugin starts with
 * no database loaded, so SQL needs a load first. Some tests take their statements from the pages'
 * schema file and the TypeScript storage sources, and Native opens a database file directly, as
 * another program would.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "app_call.h"
#include "shell/plugins.h"

namespace {

using namespace shell;
using nlohmann::json;
namespace fs = std::filesystem;

// The part after "sqlite:" is a file name in the app's config folder, not a path.
constexpr std::string_view k_db = "sqlite:tevarion.db";

class FakeApp final : public App {
public:
  explicit FakeApp(fs::path config) : m_config(std::move(config)) {}
  [[nodiscard]] const AppContext& context() const override { return m_context; }
  Window* window(std::string_view) override { return nullptr; }
  void post_to_main(std::function<void()> task) override { task(); }
  [[nodiscard]] fs::path config_dir() const override { return m_config; }
  [[nodiscard]] fs::path data_dir() const override { return m_config.parent_path() / "data"; }
  void exit(int) override {}
  void evaluate_in_page(std::string_view, std::string) override {}
  void on_window_event(std::function<void(const WindowEvent&)>) override {}

private:
  AppContext m_context;
  fs::path m_config;
};

// mkdtemp fills in the XXXXXX in place. The caller has to remove the folder.
fs::path make_temp_root() {
  std::string pattern = (fs::temp_directory_path() / "sql-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("mkdtemp failed");
  return pattern;
}

class SqlPlugin : public ::testing::Test {
protected:
  // The config folder is only named here, not created, so a test can see whether load creates it.
  SqlPlugin()
      : m_root(make_temp_root()), m_app(m_root / "config" / "com.tevarion.app"),
        m_plugin(plugins::sql()) {}
  ~SqlPlugin() override {
    // The plugin goes first, so that none of its connections is still at work on files that are
    // being removed.
    m_plugin.reset();
    fs::remove_all(m_root);
  }
  // Done here and not in the constructor, because a fatal assertion returns from its function and
  // cannot be used in a constructor.
  void SetUp() override { ASSERT_TRUE(m_plugin->initialize(m_app).ok()); }

  // Hands one call to the plug-in and returns at once, as the router does.
  std::future<ReplyOutcome> send(std::string_view command, std::string args_json) {
    auto [call, answer] =
        test_support::awaited_app_call("plugin:sql|" + std::string(command), std::move(args_json));
    // The call carries the full name with its "plugin:sql|" prefix, which appears in the messages
    // about bad arguments, while invoke takes the bare command.
    m_plugin->invoke(m_app, command, std::move(call));
    // A future cannot be copied, and a structured binding is not moved from by itself on return,
    // so the move is spelled out.
    return std::move(answer);
  }

  // A plugin that never answers makes the test fail with an exception after 20 seconds instead of
  // blocking in get.
  static ReplyOutcome wait(std::future<ReplyOutcome>& future) {
    if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
      throw std::runtime_error("no reply within 20 s");
    return future.get();
  }

  ReplyOutcome call(std::string_view command, const json& args) {
    auto future = send(command, args.dump());
    return wait(future);
  }

  // The reply's JSON text, failing the test on a failure reply.
  std::string text(std::string_view command, const json& args) {
    auto outcome = call(command, args);
    EXPECT_EQ(outcome.kind, ReplyOutcome::Kind::Value)
        << command << " " << args << ": " << outcome.payload;
    // Returned even after a failure reply, so the test goes on with the failure text as its
    // payload.
    return outcome.payload;
  }
  // Parsing sorts the keys of an object, so use text instead where the order of columns or the
  // exact form of a number matters.
  json value(std::string_view command, const json& args) {
    return json::parse(text(command, args));
  }
  // The counterpart of text: a value reply is recorded as an error, and its payload still comes
  // back so that the comparison shows what was answered.
  std::string failure(std::string_view command, const json& args) {
    auto outcome = call(command, args);
    EXPECT_EQ(outcome.kind, ReplyOutcome::Kind::Failure) << command << " " << args;
    return outcome.payload;
  }

  // The reply is an array of two numbers: the rows changed by the whole text and the rowid of the
  // connection's last insert.
  json execute(std::string_view query, json values = json::array()) {
    return value("execute", {{"db", k_db}, {"query", query}, {"values", std::move(values)}});
  }
  // The reply is an array with one object per row, keyed by column name.
  json select(std::string_view query, json values = json::array()) {
    return value("select", {{"db", k_db}, {"query", query}, {"values", std::move(values)}});
  }
  // A successful load answers with the connection string it was given.
  void load() { ASSERT_EQ(value("load", {{"db", k_db}}), k_db); }

  // The order counts: members are initialized as declared, and m_app is built from m_root.
  fs::path m_root;
  FakeApp m_app;
  std::unique_ptr<Plugin> m_plugin;
};

TEST_F(SqlPlugin, LoadCreatesTheFileInTheConfigFolderAndKeepsOneConnection) {
  // Neither the folder nor the file exists yet, so the first load has to make both.
  ASSERT_FALSE(fs::exists(m_app.config_dir()));
  EXPECT_EQ(value("load", {{"db", k_db}}), k_db);
  EXPECT_TRUE(fs::is_regular_file(m_app.config_dir() / "tevarion.db"));
  // In WAL mode a reader does not block a writer, which the test with another program on the file
  // relies on.
  EXPECT_EQ(select("PRAGMA journal_mode"), json::parse(R"([{"journal_mode":"wal"}])"));

  // A temporary table lives in its connection only.
  execute("CREATE TEMP TABLE mark (x)");
  EXPECT_EQ(value("load", {{"db", k_db}}), k_db);
  // A second load that had opened a new connection would have lost temp.mark, and this select
  // would fail.
  EXPECT_EQ(select("SELECT count(*) AS n FROM temp.mark"), json::parse(R"([{"n":0}])"));
}

TEST_F(SqlPlugin, RefusesConnectionStringsOutsideTheConfigFolder) {
  // A valid string is "sqlite:" in lower case and a plain file name that ends in .db with
  // something before the dot. The rows break this one rule at a time: another folder, no name,
  // memory only, wrong scheme, or another kind of file, such as the journal beside a database.
  const char* refused[] = {"sqlite:../escape.db",
                           "sqlite:/tmp/escape.db",
                           "sqlite:sub/x.db",
                           "sqlite:",
                           "sqlite:..",
                           "sqlite:.",
                           "sqlite::memory:",
                           "tevarion.db",
                           "mysql://tevarion.db",
                           "SQLITE:tevarion.db",
                           "sqlite://tevarion.db",
                           "sqlite:picked-paths.json",
                           "sqlite:tevarion.db-journal",
                           "sqlite:tevarion.db-wal",
                           "sqlite:.db",
                           "sqlite:notes"};
  // The message quotes the string in its JSON form, so the caller passes it with its quotes and
  // escapes.
  const auto refusal = [](std::string_view quoted) {
    return "Invalid database connection string " + std::string(quoted) +
           ": expected \"sqlite:\" followed by the name of a .db file in the app's config "
           "folder";
  };
  for (const char* connection : refused)
    EXPECT_EQ(failure("load", {{"db", connection}}), refusal(json(connection).dump()));
  // The string sent holds one backslash; the message shows it doubled, as JSON writes it.
  EXPECT_EQ(failure("load", {{"db", "sqlite:sub\\x.db"}}), refusal(R"("sqlite:sub\\x.db")"));
  // The length is given to keep what follows the NUL: 7 bytes for "sqlite:" and 6 for a, the NUL
  // and b.db make 13.
  EXPECT_EQ(failure("load", {{"db", std::string("sqlite:a\0b.db", 13)}}),
            refusal(R"("sqlite:a\u0000b.db")"));
  // A long name is repeated in full in the message, not cut.
  EXPECT_EQ(failure("load", {{"db", "sqlite:" + std::string(256, 'x')}}),
            refusal("\"sqlite:" + std::string(256, 'x') + "\""));
  // The string is checked before anything is created, so a refused load does not even leave the
  // config folder behind.
  EXPECT_FALSE(fs::exists(m_app.config_dir()));
  // This is where "../escape.db" would lead from the config folder.
  EXPECT_FALSE(fs::exists(m_root / "config" / "escape.db"));
  EXPECT_FALSE(fs::exists(m_app.config_dir() / "picked-paths.json"));
}

TEST_F(SqlPlugin, LoadFailuresNameTheFileAndLetALaterLoadTryAgain) {
  fs::create_directories(m_app.config_dir());
  const auto path = m_app.config_dir() / "tevarion.db";
  // 4096 bytes without SQLite's file header. The unnamed stream is closed at the end of the
  // statement, so the bytes are in the file before load opens it.
  std::ofstream(path) << std::string(4096, 'x');
  EXPECT_EQ(failure("load", {{"db", k_db}}),
            "Couldn't open database " + path.string() + ": file is not a database");
  // The failed load left no entry behind: the database counts as not loaded, not as broken.
  EXPECT_EQ(failure("select", {{"db", k_db}, {"query", "SELECT 1"}}),
            "database sqlite:tevarion.db not loaded");

  // The same plugin object tries again here, so the earlier failure must not have been remembered.
  fs::remove(path);
  load();
  EXPECT_EQ(select("SELECT 1 AS one"), json::parse(R"([{"one":1}])"));
}

// Stands outside the fixture because its config folder has to lie below a regular file, where no
// folder can be created.
TEST(SqlPluginFolder, ACreateFailureNamesTheFolder) {
  const fs::path root = make_temp_root();
  std::ofstream(root / "file") << "not a folder";
  FakeApp app(root / "file" / "com.tevarion.app");
  auto plugin = plugins::sql();
  ASSERT_TRUE(plugin->initialize(app).ok());
  // The reply refers to this promise, which must therefore outlive the call; the test waits for
  // the answer before it leaves the scope.
  std::promise<ReplyOutcome> promise;
  auto future = promise.get_future();
  plugin->invoke(
      app, "load",
      CommandCall{.name = "plugin:sql|load",
                  .args_json = R"({"db":"sqlite:tevarion.db"})",
                  .headers = {},
                  .window_label = "main",
                  .webview_label = "main",
                  .origin = "tevarion://localhost",
                  .grants = {},
                  .reply = Reply([&](ReplyOutcome o) { promise.set_value(std::move(o)); })});
  ASSERT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  auto outcome = future.get();
  EXPECT_EQ(outcome.kind, ReplyOutcome::Kind::Failure);
  EXPECT_EQ(outcome.payload,
            "Couldn't create folder " + app.config_dir().string() + ": Not a directory");
  // Destroyed before the files are removed, in the same order as in the fixture.
  plugin.reset();
  fs::remove_all(root);
}

TEST_F(SqlPlugin, ValuesRoundTripWithTheirStorageClass) {
  struct Case {
    const char* what;
    json bound;
    const char* storage;
    json read_back;
  };
  // The last column is what the page gets back. 18446744073709551615 does not fit a signed 64-bit
  // integer and is stored as the nearest real, 2 to the power of 64. Booleans become 1 and 0,
  // since SQLite has no type for them. Arrays and objects are stored as their JSON text and come
  // back as that text, not as arrays or objects.
  const Case cases[] = {
      {"text", "plain", "text", "plain"},
      {"empty text", "", "text", ""},
      {"non-ASCII text", "ünï ✓ 😀", "text", "ünï ✓ 😀"},
      {"text needing escapes", "q\"b\\s\n\t\x01\x1f/", "text", "q\"b\\s\n\t\x01\x1f/"},
      {"text with a NUL", std::string("a\0b", 3), "text", std::string("a\0b", 3)},
      {"integer", 42, "integer", 42},
      {"negative integer", -7, "integer", -7},
      {"largest integer", INT64_MAX, "integer", INT64_MAX},
      {"smallest integer", INT64_MIN, "integer", INT64_MIN},
      {"integer past INT64_MAX", json::parse("18446744073709551615"), "real",
       18446744073709551615.0},
      {"real", 1.5, "real", 1.5},
      {"real without a short form", 0.1, "real", 0.1},
      {"large real", 1e300, "real", 1e300},
      {"tiny real", -5e-324, "real", -5e-324},
      {"null", nullptr, "null", nullptr},
      {"true", true, "integer", 1},
      {"false", false, "integer", 0},
      {"array", json::parse(R"([1,"a",null])"), "text", R"([1,"a",null])"},
      {"object", json::parse(R"({"k":{"n":1}})"), "text", R"({"k":{"n":1}})"},
  };
  load();
  // The column has no declared type, so SQLite does not convert what is stored and typeof shows
  // the class that was really bound.
  execute("CREATE TABLE v (x)");
  for (const auto& c : cases) {
    // Leaves one row per case, so the select needs no condition.
    execute("DELETE FROM v");
    // The outer array is made explicitly, so a value that is itself an array is bound as one value
    // and not as several.
    execute("INSERT INTO v (x) VALUES ($1)", json::array({c.bound}));
    const json rows = select("SELECT x, typeof(x) AS storage FROM v");
    ASSERT_EQ(rows.size(), 1U) << c.what;
    EXPECT_EQ(rows[0]["storage"], c.storage) << c.what;
    EXPECT_EQ(rows[0]["x"], c.read_back) << c.what;
  }
}

TEST_F(SqlPlugin, ResultValuesOfEveryKindAreValidJsonInColumnOrder) {
  load();
  const std::string bad = "\xEF\xBF\xBD"; // U+FFFD
  struct Case {
    const char* query;
    std::string reply;
  };
  // The replies are compared as text, since parsing would hide the column order. A blob becomes an
  // array of its bytes, so x'00ff10' gives 0, 255 and 16. 1e999 overflows to infinity, which JSON
  // cannot express, and becomes null. Of the four characters from char, the control characters 0
  // and 7 are escaped, while 127 and U+2028 go out as they are. In the text that is not UTF-8,
  // nine bytes give nine characters: eight replacements and the A.
  const Case cases[] = {
      {"SELECT 3 AS z, 1 AS a, 2 AS m", R"([{"z":3,"a":1,"m":2}])"},
      {"SELECT x'00ff10' AS b, x'' AS empty", R"([{"b":[0,255,16],"empty":[]}])"},
      {"SELECT NULL AS n, 2.5 AS r, -0.0 AS nz, 'x' AS t",
       R"([{"n":null,"r":2.5,"nz":-0,"t":"x"}])"},
      {"SELECT 1e999 AS inf, -1e999 AS ninf", R"([{"inf":null,"ninf":null}])"},
      // Text that is not UTF-8 (a stray byte, an overlong form, a surrogate,
      // a cut sequence): each bad byte becomes U+FFFD.
      {"SELECT CAST(x'ff41c0afeda080e282' AS TEXT) AS t",
       R"([{"t":")" + bad + "A" + bad + bad + bad + bad + bad + bad + bad + R"("}])"},
      {"SELECT CAST(x'f09f9880' AS TEXT) AS emoji", "[{\"emoji\":\"\xF0\x9F\x98\x80\"}]"},
      {"SELECT char(0, 7, 127, 8232) AS c", "[{\"c\":\"\\u0000\\u0007\x7f\xE2\x80\xA8\"}]"},
      {R"(SELECT 1 AS "we""ird")", R"([{"we\"ird":1}])"},
      {"SELECT 1 AS a WHERE 0", "[]"},
      {"SELECT 1 AS a UNION ALL SELECT 2", R"([{"a":1},{"a":2}])"},
  };
  for (const auto& c : cases) {
    const std::string reply =
        text("select", {{"db", k_db}, {"query", c.query}, {"values", json::array()}});
    EXPECT_EQ(reply, c.reply) << c.query;
    // The expected text is written by hand, so this also checks that it is valid JSON.
    EXPECT_TRUE(json::accept(reply)) << c.query;
  }
}

TEST_F(SqlPlugin, JsonColumnsGoInAsTheValuesTheyHold) {
  load();
  // jsonColumns names the columns whose text already is JSON; it goes into the reply as it stands
  // instead of as a quoted string.
  const auto json_select = [&](std::string_view query) {
    return call(
        "select",
        {{"db", k_db}, {"query", query}, {"values", json::array()}, {"jsonColumns", {"data"}}});
  };
  struct Case {
    const char* query;
    std::string reply;
  };
  // The first value keeps its own spaces, and the brackets inside its string "]}" must not be
  // taken for closing ones. The column named other is not listed, so its JSON stays a quoted
  // string. NULL and numbers in a listed column pass as usual.
  const Case cases[] = {
      {R"(SELECT ' {"a":[1,"]}"]} ' AS data, '{"b":2}' AS other)",
       R"([{"data": {"a":[1,"]}"]} ,"other":"{\"b\":2}"}])"},
      {"SELECT '[]' AS data UNION ALL SELECT NULL UNION ALL SELECT 3",
       R"([{"data":[]},{"data":null},{"data":3}])"},
  };
  for (const auto& c : cases) {
    const auto outcome = json_select(c.query);
    EXPECT_EQ(outcome.kind, ReplyOutcome::Kind::Value) << c.query;
    EXPECT_EQ(outcome.payload, c.reply) << c.query;
  }
  // A value that would close its row and add rows of its own, or is no
  // object or array, fails the select instead.
  for (const char* data : {R"({"a":1}},{"forged":true})", R"({"a":1)", "12", R"("text")", "", "[}",
                           "{]", R"({"a":[1}])", R"([{"a":1]})"}) {
    // The samples hold no single quote, so they can be put into the statement directly. These
    // values come from no table, so the message names the column alone.
    const auto outcome = json_select("SELECT '" + std::string(data) + "' AS data");
    EXPECT_EQ(outcome.kind, ReplyOutcome::Kind::Failure) << data;
    EXPECT_EQ(outcome.payload,
              "Couldn't read column data as JSON: it does not hold one JSON object or array")
        << data;
  }
  // Read from a table, the failure says where the bad value lies.
  ASSERT_EQ(call("execute", {{"db", k_db},
                             {"query", "CREATE TABLE records (id TEXT, data TEXT); "
                                       "INSERT INTO records VALUES ('good', '{}'), ('bad', '[}')"},
                             {"values", json::array()}})
                .kind,
            ReplyOutcome::Kind::Value);
  // The first row, holding {}, is fine. The row at fault is named by the id column that was
  // selected with it.
  EXPECT_EQ(json_select("SELECT id, data FROM records").payload,
            "Couldn't read column data of table records, row id bad as JSON: it does not hold "
            "one JSON object or array");
  // Without an id among the selected columns, the message stops at the table.
  EXPECT_EQ(json_select("SELECT data FROM records WHERE id = 'bad'").payload,
            "Couldn't read column data of table records as JSON: it does not hold one JSON "
            "object or array");
  // A bare string and an array holding a number are refused in the same words; the value has to be
  // an array of names.
  EXPECT_EQ(failure("select", {{"db", k_db}, {"query", "SELECT 1"}, {"jsonColumns", "data"}}),
            failure("select", {{"db", k_db}, {"query", "SELECT 1"}, {"jsonColumns", {1}}}));
}

// A select through a reply that takes pieces (or declines every offer), as
// the window's bridge does: what was offered, what was taken, the answer.
struct PiecedSelect {
  // Counts every offer, whether the piece was taken or declined.
  int offers = 0;
  std::vector<std::string> pieces;
  ReplyOutcome outcome;
};

TEST_F(SqlPlugin, ALongSelectLeavesInPiecesWhileLaterRowsAreRead) {
  load();
  // Each body is about 1000 characters, as hex doubles the 500 zero bytes. 3000 such rows make a
  // little over 3 MB, enough for two pieces of 1 MiB and a rest. The quotes in the body also send
  // the text through escaping.
  execute("CREATE TABLE big (id INTEGER PRIMARY KEY, body TEXT, data TEXT); "
          "INSERT INTO big (id, body, data) WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL "
          "SELECT i + 1 FROM c WHERE i < 3000) SELECT i, printf('%d \"q\" ', i) || "
          "hex(zeroblob(500)), json_object('n', i) FROM c");
  // Runs a select with a reply that can take parts of the result. The promise and the record are
  // shared pointers because the callbacks hold them too, so neither depends on this function still
  // running.
  const auto pieced = [&](const std::string& query, bool take) {
    auto promise = std::make_shared<std::promise<ReplyOutcome>>();
    auto answer = promise->get_future();
    auto seen = std::make_shared<PiecedSelect>();
    auto call = test_support::app_call(
        "plugin:sql|select",
        json{{"db", k_db}, {"query", query}, {"values", json::array()}, {"jsonColumns", {"data"}}}
            .dump(),
        [](const ReplyOutcome&) {});
    // The first function receives the final answer, the second is offered pieces. Returning true
    // means the piece was taken and may be moved from; returning false must leave the string
    // untouched, as the plugin still needs those rows.
    call.reply = Reply([promise](ReplyOutcome o) { promise->set_value(std::move(o)); },
                       [seen, take](std::string& piece) {
                         ++seen->offers;
                         if (!take)
                           return false;
                         seen->pieces.push_back(std::move(piece));
                         return true;
                       });
    m_plugin->invoke(m_app, "select", std::move(call));
    // The record is copied only after the final answer has arrived, when no more pieces are added.
    seen->outcome = wait(answer);
    return *seen;
  };
  const std::string all = "SELECT id, body, data FROM big ORDER BY id";
  // The same rows asked for through the fixture's own reply, as the measure for the runs below.
  const json whole =
      value("select",
            {{"db", k_db}, {"query", all}, {"values", json::array()}, {"jsonColumns", {"data"}}});
  ASSERT_EQ(whole.size(), 3000U);

  // Taken: pieces of at least 1 MiB each, then the last one as the answer,
  // holding between them every row in order.
  const auto taken = pieced(all, true);
  ASSERT_EQ(taken.outcome.kind, ReplyOutcome::Kind::Value) << taken.outcome.payload;
  ASSERT_GE(taken.pieces.size(), 2U);
  json joined = json::array();
  for (const auto& piece : taken.pieces) {
    // The lower limit is 1048576 bytes. It holds for the pieces but not for the final answer,
    // which carries whatever is left.
    EXPECT_GE(piece.size(), std::size_t{1} << 20);
    // Each piece is a complete JSON array, so it can be parsed without the others.
    for (auto& row : json::parse(piece))
      joined.push_back(std::move(row));
  }
  for (auto& row : json::parse(taken.outcome.payload))
    joined.push_back(std::move(row));
  EXPECT_EQ(joined, whole);

  // Declined: offered once, then the rows go whole.
  const auto declined = pieced(all, false);
  // After one refusal the plugin does not ask again during that select.
  EXPECT_EQ(declined.offers, 1);
  EXPECT_EQ(json::parse(declined.outcome.payload), whole);

  // One row, however long, is never offered: there is no later row.
  const auto one = pieced("SELECT group_concat(body) AS body FROM big", true);
  EXPECT_EQ(one.offers, 0);
  EXPECT_EQ(one.outcome.kind, ReplyOutcome::Kind::Value);

  // A fault in a row after the first pieces fails the reply as a whole.
  execute("UPDATE big SET data = '[}' WHERE id = 2900");
  // Row 2900 lies behind the first pieces, so some have already left when the fault is found.
  // Whoever takes pieces may rely on them only once the final answer is a value.
  const auto failed = pieced(all, true);
  EXPECT_FALSE(failed.pieces.empty());
  EXPECT_EQ(failed.outcome.kind, ReplyOutcome::Kind::Failure);
  EXPECT_EQ(failed.outcome.payload, "Couldn't read column data of table big, row id 2900 as JSON: "
                                    "it does not hold one JSON object or array");
}

TEST_F(SqlPlugin, PlaceholdersBindByTheirNumber) {
  load();
  // The number decides and not the place in the text, and one value may be used several times.
  EXPECT_EQ(select("SELECT $2 AS b, $1 AS a, $1 AS again", {"one", "two"}),
            json::parse(R"([{"b":"two","a":"one","again":"one"}])"));

  // Ten values are needed to show that $10 is read as ten and not as $1 followed by a 0.
  json ten = json::array();
  ten.get_ref<json::array_t&>().reserve(10);
  for (int i = 1; i <= 10; ++i)
    ten.push_back("v" + std::to_string(i));
  EXPECT_EQ(text("select", {{"db", k_db},
                            {"query", "SELECT $10 AS ten, $9 AS nine, $1 AS one, $1 || $10 AS j"},
                            {"values", ten}}),
            R"([{"ten":"v10","nine":"v9","one":"v1","j":"v1v10"}])");

  // In SQLite a bare ? takes the number after the largest used so far. The first is 1, and the one
  // after ?3 is 4, so the second value is not used.
  EXPECT_EQ(select("SELECT ? AS first, ?3 AS third, ? AS fourth", {1, 2, 3, 4}),
            json::parse(R"([{"first":1,"third":3,"fourth":4}])"));
  // More values than placeholders is fine: one values array serves every
  // statement of a text.
  EXPECT_EQ(select("SELECT $1 AS a", {1, 2, 3}), json::parse(R"([{"a":1}])"));
  // Values are data, never SQL.
  EXPECT_EQ(select("SELECT $1 AS a", {"'); DROP TABLE x; --"}),
            json::parse(R"([{"a":"'); DROP TABLE x; --"}])"));

  // A missing value is an error; SQLite itself would take an unbound parameter as NULL without a
  // word.
  EXPECT_EQ(failure("select", {{"db", k_db}, {"query", "SELECT $1, $3"}, {"values", {1, 2}}}),
            "No value for parameter $3: 2 values given");
  // Leaving out values counts as giving none, and the bare ? is reported with the number it
  // received.
  EXPECT_EQ(failure("select", {{"db", k_db}, {"query", "SELECT ?"}}),
            "No value for parameter ?1: 0 values given");
  // Names have no position to bind by, and $0 is refused with them because counting starts at 1.
  for (const char* name : {":name", "@name", "$name", "$0"}) {
    EXPECT_EQ(failure("select",
                      {{"db", k_db}, {"query", std::string("SELECT ") + name}, {"values", {1}}}),
              std::string("Unsupported parameter ") + name +
                  ": values are bound by position to $1, $2 and so on");
  }
}

// The pages' schema, built from the file the pages build theirs from: every
// CREATE TABLE statement in one text, and the tables in creation order as
// `SELECT name FROM sqlite_master` gives them.
struct PagesSchema {
  std::string text;
  // Objects with just a name, the shape a select of the name column returns, so the two can be
  // compared directly.
  json tables = json::array();
  // CREATE INDEX statements, run after the migrations.
  std::vector<std::string> indexes;
  // The summary expressions of suites and runs, over "{record}".
  std::string suite_summary;
  // "{record}" marks the place of the operand, which sql_texts fills in.
  std::string run_summary;
};

// Reads the file at the first call and keeps the result for the rest of the run. If reading
// throws, the static stays uninitialized and the next call tries again.
const PagesSchema& pages_schema() {
  static const PagesSchema schema = [] {
    std::ifstream in(TEVARION_SCHEMA_FILE);
    if (!in)
      throw std::runtime_error("cannot open " TEVARION_SCHEMA_FILE);
    const json file = json::parse(in);
    PagesSchema out;
    for (const auto& table : file.at("tables")) {
      const auto name = table.at("name").get<std::string>();
      out.text += "CREATE TABLE IF NOT EXISTS " + name + " (";
      // Becomes a comma after the first column, so columns a and b give "a,", a line break and
      // "b", with no comma before the closing bracket.
      const char* separator = "\n  ";
      for (const auto& column : table.at("columns")) {
        out.text += separator + column.get<std::string>();
        separator = ",\n  ";
      }
      out.text += "\n);\n";
      out.tables.push_back({{"name", name}});
    }
    for (const auto& index : file.at("indexes")) {
      std::string columns;
      for (const auto& column : index.at("columns"))
        columns += (columns.empty() ? "" : ", ") + column.get<std::string>();
      out.indexes.push_back("CREATE INDEX IF NOT EXISTS " + index.at("name").get<std::string>() +
                            " ON " + index.at("table").get<std::string>() + " (" + columns + ")");
    }
    out.suite_summary = file.at("suiteSummary").get<std::string>();
    out.run_summary = file.at("runSummary").get<std::string>();
    return out;
  }();
  return schema;
}

TEST_F(SqlPlugin, RunsEveryStatementOfOneText) {
  load();
  const auto& schema = pages_schema();
  // Fixes the number of tables, so it has to change whenever the schema file gains or loses one.
  ASSERT_EQ(schema.tables.size(), 10U);
  const std::string_view list_tables =
      "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid";
  // Creating tables changes no rows, and this connection has not inserted anything yet, hence two
  // zeros.
  EXPECT_EQ(execute(schema.text), json::parse("[0,0]"));
  EXPECT_EQ(select(list_tables), schema.tables);
  // Again at the next start: nothing changes.
  EXPECT_EQ(execute(schema.text), json::parse("[0,0]"));
  // The same list in the same rowid order shows that no table was made again.
  EXPECT_EQ(select(list_tables), schema.tables);

  // Values reach whichever statements have placeholders; counts add up.
  EXPECT_EQ(execute("INSERT INTO app_meta VALUES ($1, 'a'); -- a comment\n"
                    "CREATE TABLE IF NOT EXISTS extra (x);"
                    "INSERT INTO app_meta VALUES ($2, 'b');;  ",
                    {"k1", "k2"}),
            json::parse("[2,2]"));
  // The rows of both statements come back in one array, in the order of the statements, although
  // their columns differ.
  EXPECT_EQ(select("SELECT key FROM app_meta ORDER BY key; SELECT count(*) AS n FROM extra"),
            json::parse(R"([{"key":"k1"},{"key":"k2"},{"n":0}])"));
  // No statement runs, so no row is changed. The 2 is the rowid of the insert before, which the
  // connection still remembers.
  EXPECT_EQ(execute("  -- nothing but a comment\n  "), json::parse("[0,2]"));

  // A failing statement stops the text; those before it have run.
  EXPECT_EQ(failure("execute", {{"db", k_db},
                                {"query", "INSERT INTO app_meta VALUES ('k3', 'c'); SELEC 1; "
                                          "INSERT INTO app_meta VALUES ('k4', 'd')"}}),
            "error returned from database: (code: 1) near \"SELEC\": syntax error");
  // k3 stayed and k4 was not added: the text is not one transaction, and an error does not undo
  // the statements before it.
  EXPECT_EQ(select("SELECT key FROM app_meta WHERE key > 'k2' ORDER BY key"),
            json::parse(R"([{"key":"k3"}])"));
}

TEST_F(SqlPlugin, ExecuteGivesRowsAffectedAndLastInsertId) {
  load();
  execute(pages_schema().text);
  // In the update part, "excluded" is SQLite's name for the row that could not be inserted.
  const std::string_view upsert = "INSERT INTO settings (user_email, data) VALUES ($1, $2) "
                                  "ON CONFLICT(user_email) DO UPDATE SET data = excluded.data";
  EXPECT_EQ(execute(upsert, {"local-guest", R"({"theme":"dark"})"}), json::parse("[1,1]"));
  EXPECT_EQ(execute(upsert, {"ana@example.com", "{}"}), json::parse("[1,2]"));
  // The conflict updates the row in place: one row changed, and the last
  // inserted row is still the one before.
  EXPECT_EQ(execute(upsert, {"local-guest", R"({"theme":"light"})"}), json::parse("[1,2]"));
  EXPECT_EQ(select("SELECT user_email, data FROM settings ORDER BY rowid"),
            json::parse(R"([{"user_email":"local-guest","data":"{\"theme\":\"light\"}"},
                            {"user_email":"ana@example.com","data":"{}"}])"));

  // user_email and created_at are left out after DO UPDATE, so a later save cannot change the
  // owner or the time of creation.
  const std::string_view save_suite =
      "INSERT INTO test_suites (id, user_email, feature_name, module, created_at, data) "
      "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT(id) DO UPDATE SET "
      "feature_name = excluded.feature_name, module = excluded.module, data = excluded.data";
  execute(save_suite, {"s1", "local-guest", "Login", nullptr, "2024-01-02T03:04:05.006Z", "{}"});
  // Offers new values for every column but the id, so the select below shows which of them are
  // taken over.
  execute(save_suite, {"s1", "other", "Login v2", "Auth", "2030-01-01T00:00:00.000Z", "{\"v\":2}"});
  // Only the columns after DO UPDATE change.
  EXPECT_EQ(select("SELECT id, user_email, feature_name, module, created_at, data "
                   "FROM test_suites"),
            json::parse(R"([{"id":"s1","user_email":"local-guest","feature_name":"Login v2",
                             "module":"Auth","created_at":"2024-01-02T03:04:05.006Z",
                             "data":"{\"v\":2}"}])"));

  // Statements that change no row report 0, also right after an insert.
  EXPECT_EQ(execute("CREATE TABLE IF NOT EXISTS t (x)"), json::parse("[0,1]"));
  // An update that matches no row gives 0. The second number is 1 now, because the last insert was
  // the first row of test_suites.
  EXPECT_EQ(execute("UPDATE settings SET data = '[]' WHERE user_email = $1", {"nobody"}),
            json::parse("[0,1]"));
  // Without a condition both settings rows are changed. Updates and deletes leave the second
  // number alone.
  EXPECT_EQ(execute("UPDATE settings SET data = '[]'"), json::parse("[2,1]"));
  EXPECT_EQ(execute("DELETE FROM settings"), json::parse("[2,1]"));
}

TEST_F(SqlPlugin, RunsTheColumnMigration) {
  load();
  // The table in its old form, without user_email.
  execute("CREATE TABLE activity_log (id TEXT PRIMARY KEY, timestamp TEXT NOT NULL, "
          "data TEXT NOT NULL)");
  execute("INSERT INTO activity_log VALUES ('a1', '2024-01-01T00:00:00.000Z', '{}')");
  // SQLite adds a NOT NULL column only with a default that is not NULL. The row already there
  // takes that default, which is why a1 is found below.
  execute("ALTER TABLE activity_log ADD COLUMN user_email TEXT NOT NULL DEFAULT 'local-guest'");
  // table_info gives one row per column in table order, and an added column is the last.
  const json columns = select("PRAGMA table_info(activity_log)");
  ASSERT_EQ(columns.size(), 4U);
  EXPECT_EQ(columns[3]["name"], "user_email");
  EXPECT_EQ(select("SELECT id FROM activity_log WHERE user_email = $1", {"local-guest"}),
            json::parse(R"([{"id":"a1"}])"));

  execute("CREATE TABLE settings (id INTEGER PRIMARY KEY, data TEXT NOT NULL)");
  // Of these two rows the migration copies just the one with id 1; the other goes with the old
  // table.
  execute("INSERT INTO settings VALUES (1, 'one'), (2, 'two')");
  execute("CREATE TABLE IF NOT EXISTS settings_v2 (user_email TEXT PRIMARY KEY, "
          "data TEXT NOT NULL)");
  EXPECT_EQ(execute("INSERT INTO settings_v2 (user_email, data) SELECT 'local-guest', data "
                    "FROM settings WHERE id = 1"),
            json::parse("[1,1]"));
  // The old table must be gone before the rename, since the name settings would still be taken,
  // and must not go before its row is copied.
  execute("DROP TABLE settings");
  execute("ALTER TABLE settings_v2 RENAME TO settings");
  EXPECT_EQ(select("SELECT * FROM settings"),
            json::parse(R"([{"user_email":"local-guest","data":"one"}])"));
}

// Another program's connection on the same file.
struct Native {
  // Records a failed open without stopping, since a fatal assertion cannot be used in a
  // constructor.
  explicit Native(const fs::path& path) { EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK); }
  ~Native() { sqlite3_close(db); }
  Native(const Native&) = delete;
  Native& operator=(const Native&) = delete;
  // Runs all statements of the text and returns SQLite's result code. Rows are dropped, as no
  // callback is given.
  int exec(const char* sql) const { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
  sqlite3* db = nullptr;
};

TEST_F(SqlPlugin, RefusesStatementsThatReachPastItsOwnFile) {
  load();
  execute("CREATE TABLE t (x)");
  // Another program's database beside the app's folders.
  const fs::path other = m_root / "other.db";
  {
    // The scope closes this connection before the plugin is asked for the file, so a lock cannot
    // be the reason for a failure.
    Native native(other);
    ASSERT_EQ(native.exec("CREATE TABLE secret (s); INSERT INTO secret VALUES ('hidden')"),
              SQLITE_OK);
  }
  const std::string root = m_root.string();
  const std::string attach = "attaching another database file is not allowed";
  const std::string vacuum = "VACUUM is not allowed";
  struct Case {
    std::string query;
    std::string refusal;
  };
  const Case cases[] = {
      {"ATTACH DATABASE '" + other.string() + "' AS other", attach},
      {"ATTACH '" + root + "/made.db' AS made", attach},
      {"attach 'file:" + root + "/uri.db?mode=rwc' as u", attach},
      {"ATTACH ':memory:' AS scratch", attach},
      {"VACUUM INTO '" + root + "/copy.db'", vacuum},
      {"VACUUM", vacuum},
      {"PRAGMA writable_schema=ON", "setting PRAGMA writable_schema is not allowed"},
      {"PRAGMA journal_mode=OFF", "setting PRAGMA journal_mode is not allowed"},
      {"PRAGMA main.journal_mode = DELETE", "setting PRAGMA journal_mode is not allowed"},
      {"PRAGMA synchronous=OFF", "setting PRAGMA synchronous is not allowed"},
      {"PRAGMA Synchronous(0)", "setting PRAGMA Synchronous is not allowed"},
      {"PRAGMA schema_version = 1", "setting PRAGMA schema_version is not allowed"},
      {"PRAGMA trusted_schema = ON", "setting PRAGMA trusted_schema is not allowed"},
      {"PRAGMA temp_store_directory = '" + root + "'",
       "setting PRAGMA temp_store_directory is not allowed"},
      {"SELECT fts3_tokenizer('simple')", "the function fts3_tokenizer is not allowed"},
      {"SELECT hex(fts3_tokenizer('porter')) AS p", "the function fts3_tokenizer is not allowed"},
  };
  // Two statements give two rows, one for each setting, to be compared with the state after all
  // refusals.
  const json settings_before = select("PRAGMA journal_mode; PRAGMA synchronous");
  for (const auto& c : cases) {
    // Both commands are tried, since either one takes any statement text and the refusal must not
    // depend on which was used.
    for (const char* command : {"execute", "select"}) {
      EXPECT_EQ(failure(command, {{"db", k_db}, {"query", c.query}}),
                "Couldn't run the statement: " + c.refusal)
          << command << " " << c.query;
    }
  }
  // Nothing was made or read elsewhere, and the file's settings are as before.
  for (const char* made : {"made.db", "uri.db", "copy.db"})
    EXPECT_FALSE(fs::exists(m_root / made)) << made;
  EXPECT_EQ(select("PRAGMA journal_mode; PRAGMA synchronous"), settings_before);
  EXPECT_EQ(select("PRAGMA writable_schema"), json::parse(R"([{"writable_schema":0}])"));
  // Lists each database the connection has open. One row means that no ATTACH took effect.
  EXPECT_EQ(select("PRAGMA database_list").size(), 1U);
  // The file does hold this table, but the name other was not attached, so SQLite does not know
  // it.
  EXPECT_EQ(failure("select", {{"db", k_db}, {"query", "SELECT s FROM other.secret"}}),
            "error returned from database: (code: 1) no such table: other.secret");

  // The schema stays out of reach of ordinary statements, and the connection
  // works on after every refusal.
  EXPECT_EQ(failure("execute", {{"db", k_db}, {"query", "DELETE FROM sqlite_master"}}),
            "error returned from database: (code: 1) table sqlite_master may not be modified");
  EXPECT_EQ(select("SELECT name FROM pragma_table_info('t')"), json::parse(R"([{"name":"x"}])"));
  EXPECT_EQ(execute("INSERT INTO t VALUES (1)"), json::parse("[1,1]"));
}

// Every SQL text the storage layer sends, read from its sources, so a new
// statement there is run here too.
std::string read_text(const fs::path& path) {
  // Binary mode keeps the bytes exactly as they are in the file.
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The string literals of a TypeScript source, comments skipped; template
// literals keep their ${…} parts as written.
std::vector<std::string> string_literals(std::string_view source) {
  // A small scanner that knows comments, the three kinds of quote and backslash escapes, and steps
  // over everything else one character at a time.
  std::vector<std::string> literals;
  std::size_t at = 0;
  while (at < source.size()) {
    const char c = source[at];
    if (source.substr(at, 2) == "//") {
      // A comment on a last line without a newline gives npos, which is larger than any size and
      // ends the loop.
      at = source.find('\n', at);
      continue;
    }
    if (source.substr(at, 2) == "/*") {
      at = source.find("*/", at);
      // Adding 2 to npos would wrap round to 1 and scan the source again from near its start, so
      // an unclosed comment keeps npos and ends the loop.
      at = at == std::string_view::npos ? at : at + 2;
      continue;
    }
    if (c != '"' && c != '\'' && c != '`') {
      ++at;
      continue;
    }
    std::string literal;
    // Ends at the same kind of quote that opened the literal; the other two kinds are plain text
    // inside it.
    for (++at; at < source.size() && source[at] != c; ++at) {
      if (source[at] == '\\' && at + 1 < source.size()) {
        const char escaped = source[++at];
        // Only \n is translated. Any other escaped character stands for itself, so an escaped
        // quote joins the text and does not end it.
        literal += escaped == 'n' ? '\n' : escaped;
        continue;
      }
      literal += source[at];
    }
    // Steps over the closing quote, which would otherwise open a new literal.
    ++at;
    literals.push_back(std::move(literal));
  }
  return literals;
}

// Picks the literals that start with an SQL verb after leading spaces and newlines, then replaces
// the template parts it knows with values that make them runnable. Parts it does not know stay in
// the text, where the caller's search for "${" reports them.
std::vector<std::string> sql_texts(const fs::path& file) {
  static const std::string_view verbs[] = {"SELECT ", "INSERT ", "UPDATE ", "DELETE ",
                                           "CREATE ", "ALTER ",  "DROP ",   "PRAGMA "};
  std::vector<std::string> texts;
  for (auto& literal : string_literals(read_text(file))) {
    const std::size_t start = literal.find_first_not_of(" \n");
    if (start == std::string::npos)
      continue;
    const std::string_view head = std::string_view(literal).substr(start);
    if (std::none_of(std::begin(verbs), std::end(verbs),
                     [&](std::string_view verb) { return head.starts_with(verb); }))
      continue;
    for (auto [name, value] : {std::pair{"${table}", "test_suites"}, {"${tracker}", "jira"}}) {
      // Replaces every occurrence. The loop ends because neither value contains the part it stands
      // for.
      for (std::size_t found; (found = literal.find(name)) != std::string::npos;)
        literal.replace(found, std::string_view(name).size(), value);
    }
    // ${suiteSummarySql("<operand>")} and ${runSummarySql(…)}: the schema
    // file's expression over the operand.
    for (auto [call, summary] :
         {std::pair{std::string_view("${suiteSummarySql(\""), &pages_schema().suite_summary},
          {std::string_view("${runSummarySql(\""), &pages_schema().run_summary}}) {
      // For ${suiteSummarySql("data")} the operand is data. The summary expression is copied, each
      // {record} in it becomes data, and the result takes the place of the whole part.
      for (std::size_t found; (found = literal.find(call)) != std::string::npos;) {
        const std::size_t operand = found + call.size();
        const std::size_t end = literal.find("\")}", operand);
        // Without the closing characters the part is left as it is, and the caller's check finds
        // it.
        if (end == std::string::npos)
          break;
        std::string expression = *summary;
        const std::string record = literal.substr(operand, end - operand);
        for (std::size_t at; (at = expression.find("{record}")) != std::string::npos;)
          expression.replace(at, std::string_view("{record}").size(), record);
        // The 3 covers the closing quote, bracket and brace that follow the operand.
        literal.replace(found, end + 3 - found, expression);
      }
    }
    texts.push_back(std::move(literal));
  }
  return texts;
}

// "1", "2", … for each placeholder $n the text uses.
json values_for(std::string_view query) {
  // The highest number decides, not how many placeholders there are: a text with $2, $1 and $1
  // again needs two values. A $ without digits counts as 0 and has no effect.
  int highest = 0;
  for (std::size_t at = query.find('$'); at != std::string_view::npos;
       at = query.find('$', at + 1)) {
    int n = 0;
    for (std::size_t digit = at + 1; digit < query.size() && std::isdigit(query[digit]); ++digit)
      n = n * 10 + (query[digit] - '0');
    highest = std::max(highest, n);
  }
  json values = json::array();
  for (int n = 1; n <= highest; ++n)
    values.push_back(std::to_string(n));
  return values;
}

TEST_F(SqlPlugin, RunsEveryStatementOfTheStorageLayer) {
  const fs::path storage = TEVARION_WEB_STORAGE_DIR;
  // The tables and indexes are created from the schema file, as the pages
  // build them; schema.ts holds the templates of that and the migrations.
  const auto schema = [&] {
    // Literals with ${table. or ${index. are the templates the pages fill in for each table. They
    // are dropped, and the finished text from pages_schema goes to the front, because the other
    // statements need its tables.
    auto texts = sql_texts(storage / "schema.ts");
    std::erase_if(texts, [](const std::string& text) {
      return text.find("${table.") != std::string::npos ||
             text.find("${index.") != std::string::npos;
    });
    texts.insert(texts.begin(), pages_schema().text);
    return texts;
  }();
  // The list indexes and the summaries of older rows come after the
  // migrations, which add the columns they use.
  const auto after_migrations = [&] {
    // The indexes come first, then the statements that fill in missing summaries.
    auto texts = pages_schema().indexes;
    for (const auto& text : schema)
      if (text.find("summary IS NULL") != std::string::npos)
        texts.push_back(text);
    return texts;
  }();
  const auto before_migrations = [&] {
    auto texts = schema;
    // Removes exactly the texts that after_migrations picks, so each statement is in one of the
    // two lists.
    std::erase_if(texts, [](const std::string& text) {
      return text.find("summary IS NULL") != std::string::npos;
    });
    return texts;
  }();
  const auto provider = sql_texts(storage / "sql-storage-provider.ts");
  // An empty list would let the loop below pass without running anything, for instance if the
  // sources were written in a way the scanner does not see.
  ASSERT_FALSE(schema.empty());
  ASSERT_FALSE(provider.empty());
  load();
  // A database of an earlier version, so the migrations have work to do.
  execute("CREATE TABLE settings (id INTEGER PRIMARY KEY, data TEXT NOT NULL);"
          "INSERT INTO settings VALUES (1, '{}');"
          "CREATE TABLE test_suites (id TEXT PRIMARY KEY, feature_name TEXT NOT NULL, "
          "module TEXT, created_at TEXT NOT NULL, data TEXT NOT NULL)");
  // The order matters: tables and migrations, then the provider's statements, then what needs the
  // migrated columns.
  for (const auto* texts : {&before_migrations, &provider, &after_migrations}) {
    for (const auto& query : *texts) {
      // A hit means that the sources use a template part sql_texts does not fill in yet; it has to
      // be added there.
      EXPECT_EQ(query.find("${"), std::string::npos)
          << "a value this test does not fill in: " << query;
      const bool rows = query.find_first_not_of(" \n") == query.find("SELECT") ||
                        query.find_first_not_of(" \n") == query.find("PRAGMA");
      auto outcome = call(rows ? "select" : "execute",
                          {{"db", k_db}, {"query", query}, {"values", values_for(query)}});
      EXPECT_EQ(outcome.kind, ReplyOutcome::Kind::Value) << query << "\n" << outcome.payload;
    }
  }
  // The old settings row moved over and the user column was added.
  EXPECT_EQ(select("SELECT user_email FROM settings ORDER BY user_email"),
            json::parse(R"([{"user_email":"1"},{"user_email":"local-guest"}])"));
  // CREATE TABLE IF NOT EXISTS leaves the old test_suites as it was made above, so this column can
  // only come from a migration.
  EXPECT_EQ(select("SELECT count(*) AS n FROM pragma_table_info('test_suites') "
                   "WHERE name = 'user_email'"),
            json::parse(R"([{"n":1}])"));
}

TEST_F(SqlPlugin, SqlErrorsCarrySqliteCodeAndMessage) {
  load();
  execute("CREATE TABLE t (id TEXT PRIMARY KEY, x TEXT NOT NULL, n INTEGER UNIQUE)");
  execute("INSERT INTO t VALUES ('a', 'x', 1)");
  struct Case {
    const char* query;
    const char* failure;
  };
  // The codes are SQLite's extended ones, which tell the kinds of constraint apart. Each is 19,
  // the plain constraint code, plus a multiple of 256: 19 + 6 * 256 = 1555 for the primary key, 19
  // + 8 * 256 = 2067 for UNIQUE and 19 + 5 * 256 = 1299 for NOT NULL.
  const Case cases[] = {
      {"SELEC 1", "(code: 1) near \"SELEC\": syntax error"},
      {"SELECT * FROM nope", "(code: 1) no such table: nope"},
      {"SELECT nope FROM t", "(code: 1) no such column: nope"},
      {"INSERT INTO t VALUES ('a', 'y', 2)", "(code: 1555) UNIQUE constraint failed: t.id"},
      {"INSERT INTO t VALUES ('b', 'y', 1)", "(code: 2067) UNIQUE constraint failed: t.n"},
      {"INSERT INTO t VALUES ('c', NULL, 3)", "(code: 1299) NOT NULL constraint failed: t.x"},
      {"ALTER TABLE t ADD COLUMN id TEXT", "(code: 1) duplicate column name: id"},
  };
  for (const auto& c : cases) {
    // A failing statement changes nothing, so the second command meets the same state and gives
    // the same error.
    for (const char* command : {"execute", "select"}) {
      EXPECT_EQ(failure(command, {{"db", k_db}, {"query", c.query}}),
                std::string("error returned from database: ") + c.failure)
          << command << " " << c.query;
    }
  }
  // The connection is still usable after a failure.
  EXPECT_EQ(select("SELECT id FROM t"), json::parse(R"([{"id":"a"}])"));
}

TEST_F(SqlPlugin, RefusesUnknownDatabasesAndBadArguments) {
  load();
  EXPECT_EQ(failure("execute", {{"db", "sqlite:other.db"}, {"query", "SELECT 1"}}),
            "database sqlite:other.db not loaded");
  // Statements look the string up among the loaded databases, so a string that load would refuse
  // is reported as not loaded, without a message about its form.
  EXPECT_EQ(failure("select", {{"db", "sqlite:../tevarion.db"}, {"query", "SELECT 1"}}),
            "database sqlite:../tevarion.db not loaded");

  struct Case {
    const char* command;
    // Raw text and not a JSON value, because one row is not valid JSON at all and one is not an
    // object.
    std::string args_json;
    std::string failure;
  };
  // Arguments are checked before any SQL runs, and the message names the argument at fault. A NUL
  // in the query is refused because SQLite reads a text only up to the first one, so the
  // statements behind it would be dropped without notice.
  const Case cases[] = {
      {"load", R"({"db":5})",
       "invalid args `db` for command `plugin:sql|load`: [json.exception.type_error.302] type "
       "must be string, but is number"},
      {"load", "{}",
       "invalid args `db` for command `plugin:sql|load`: command plugin:sql|load missing "
       "required key db"},
      {"select", R"({"query":"SELECT 1"})",
       "invalid args `db` for command `plugin:sql|select`: command plugin:sql|select missing "
       "required key db"},
      {"execute", R"({"db":"sqlite:tevarion.db"})",
       "invalid args `query` for command `plugin:sql|execute`: command plugin:sql|execute "
       "missing required key query"},
      {"execute", R"({"db":"sqlite:tevarion.db","query":["SELECT 1"]})",
       "invalid args `query` for command `plugin:sql|execute`: [json.exception.type_error.302] "
       "type must be string, but is array"},
      {"execute", R"({"db":"sqlite:tevarion.db","query":"SELECT 1; SELECT 2\u0000; DROP x"})",
       "invalid args `query` for command `plugin:sql|execute`: the query holds a NUL character"},
      {"select", R"({"db":"sqlite:tevarion.db","query":"SELECT $1","values":"x"})",
       "invalid args `values` for command `plugin:sql|select`: expected an array of values, got "
       "string"},
      {"select", R"({"db":"sqlite:tevarion.db","query":"SELECT $1","values":{"0":1}})",
       "invalid args `values` for command `plugin:sql|select`: expected an array of values, got "
       "object"},
      {"close", R"({"db":true})",
       "invalid args `db` for command `plugin:sql|close`: [json.exception.type_error.302] type "
       "must be string, but is boolean"},
      {"select", "[]", "invalid args for command plugin:sql|select: expected a JSON object"},
      {"load", "{not json", "invalid args for command plugin:sql|load: expected a JSON object"},
  };
  for (const auto& c : cases) {
    // Uses send directly, since call takes a JSON value and could not pass on malformed text.
    auto future = send(c.command, c.args_json);
    auto outcome = wait(future);
    EXPECT_EQ(outcome.kind, ReplyOutcome::Kind::Failure) << c.args_json;
    EXPECT_EQ(outcome.payload, c.failure) << c.args_json;
  }
  // Values may be left out or null.
  EXPECT_EQ(value("select", {{"db", k_db}, {"query", "SELECT 1 AS a"}}),
            json::parse(R"([{"a":1}])"));
  EXPECT_EQ(value("select", {{"db", k_db}, {"query", "SELECT 1 AS a"}, {"values", nullptr}}),
            json::parse(R"([{"a":1}])"));

  EXPECT_FALSE(m_plugin->has_command("query"));
  // The four commands the plugin answers to; has_command must say no to other names, such as query
  // above.
  for (const char* command : {"load", "execute", "select", "close"})
    EXPECT_TRUE(m_plugin->has_command(command)) << command;
}

TEST_F(SqlPlugin, StatementsOnOneConnectionRunInArrivalOrder) {
  load();
  execute("CREATE TABLE seq (n INTEGER NOT NULL)");
  constexpr int k_count = 200;
  std::vector<std::future<ReplyOutcome>> inserts;
  inserts.reserve(k_count);
  // Sent without waiting for the answers, so that many calls can be queued at the same time.
  for (int i = 0; i < k_count; ++i)
    inserts.push_back(send(
        "execute",
        json{{"db", k_db}, {"query", "INSERT INTO seq (n) VALUES ($1)"}, {"values", {i}}}.dump()));
  // Also sent before the first answer is awaited. It must still see all 200 rows, because it
  // arrived last.
  auto listed =
      send("select", json{{"db", k_db}, {"query", "SELECT n FROM seq ORDER BY rowid"}}.dump());
  for (int i = 0; i < k_count; ++i) {
    auto outcome = wait(inserts[static_cast<std::size_t>(i)]);
    ASSERT_EQ(outcome.kind, ReplyOutcome::Kind::Value) << outcome.payload;
    // Each insert changes one row, and insert number i gets rowid i + 1. That holds only if they
    // ran in the order sent.
    EXPECT_EQ(outcome.payload, "[1," + std::to_string(i + 1) + "]");
  }
  auto outcome = wait(listed);
  ASSERT_EQ(outcome.kind, ReplyOutcome::Kind::Value) << outcome.payload;
  const json rows = json::parse(outcome.payload);
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(k_count));
  // The rows come in rowid order, so the values must count up from 0 without a gap.
  for (int i = 0; i < k_count; ++i)
    EXPECT_EQ(rows[static_cast<std::size_t>(i)]["n"], i);
}

TEST_F(SqlPlugin, CloseEndsAConnectionAfterItsQueuedStatements) {
  load();
  execute("CREATE TABLE t (x)");
  // Insert, close and select are sent one after the other without waiting. The insert still runs,
  // while the select finds the database closed, even though it was sent before the close had been
  // answered.
  auto insert = send("execute", json{{"db", k_db}, {"query", "INSERT INTO t VALUES (1)"}}.dump());
  auto closed = send("close", json{{"db", k_db}}.dump());
  auto after = send("select", json{{"db", k_db}, {"query", "SELECT * FROM t"}}.dump());
  EXPECT_EQ(wait(insert).payload, "[1,1]");
  EXPECT_EQ(wait(closed).payload, "true");
  EXPECT_EQ(wait(after).payload, "database sqlite:tevarion.db not loaded");
  // Closing a database that is not loaded answers false and is not a failure.
  EXPECT_EQ(value("close", {{"db", k_db}}), false);

  // Loading again reopens the file with what was written.
  load();
  // The row proves that the queued insert had reached the file before the connection closed.
  EXPECT_EQ(select("SELECT x FROM t"), json::parse(R"([{"x":1}])"));

  // Without an identifier every database closes, and the answer waits for all.
  ASSERT_EQ(value("load", {{"db", "sqlite:second.db"}}), "sqlite:second.db");
  // True if at least one database was closed; the same call at the end, with none left, gives
  // false.
  EXPECT_EQ(value("close", json::object()), true);
  EXPECT_EQ(failure("select", {{"db", k_db}, {"query", "SELECT 1"}}),
            "database sqlite:tevarion.db not loaded");
  EXPECT_EQ(failure("select", {{"db", "sqlite:second.db"}, {"query", "SELECT 1"}}),
            "database sqlite:second.db not loaded");
  EXPECT_EQ(value("close", json::object()), false);
}

TEST_F(SqlPlugin, EveryQueuedCallIsAnsweredWhenThePluginGoesAway) {
  load();
  execute("CREATE TABLE t (x)");
  std::vector<std::future<ReplyOutcome>> pending;
  pending.reserve(50);
  for (int i = 0; i < 50; ++i)
    pending.push_back(
        send("execute",
             json{{"db", k_db}, {"query", "INSERT INTO t VALUES ($1)"}, {"values", {i}}}.dump()));
  // Destroyed with calls still waiting. Each of them must be answered with a value, so the queue
  // is worked off and not dropped. The fixture's destructor then resets an empty pointer.
  m_plugin.reset();
  for (auto& future : pending) {
    auto outcome = wait(future);
    EXPECT_EQ(outcome.kind, ReplyOutcome::Kind::Value) << outcome.payload;
  }
}

TEST_F(SqlPlugin, AnotherProgramOnTheFileDoesNotFailWrites) {
  load();
  execute("CREATE TABLE t (x)");
  // A second connection that knows nothing of the plugin. It is closed at the end of the test
  // body, before the fixture removes the file.
  Native other(m_app.config_dir() / "tevarion.db");

  // A reader in the middle of a read transaction: WAL lets writes go on.
  ASSERT_EQ(other.exec("BEGIN; SELECT count(*) FROM t;"), SQLITE_OK);
  // A write that had to wait for the reader could not finish here, since the reader commits only
  // afterwards.
  EXPECT_EQ(execute("INSERT INTO t VALUES (1)"), json::parse("[1,1]"));
  ASSERT_EQ(other.exec("COMMIT"), SQLITE_OK);

  // A writer holding the lock for a moment: the write waits for it.
  ASSERT_EQ(other.exec("BEGIN IMMEDIATE; INSERT INTO t VALUES (2);"), SQLITE_OK);
  // Sent without waiting, because it cannot finish before the commit below; waiting for it here
  // would hold up that commit.
  auto insert = send("execute", json{{"db", k_db}, {"query", "INSERT INTO t VALUES (3)"}}.dump());
  // Gives the insert time to run into the lock.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(other.exec("COMMIT"), SQLITE_OK);
  auto outcome = wait(insert);
  EXPECT_EQ(outcome.kind, ReplyOutcome::Kind::Value) << outcome.payload;
  // In rowid order the 3 comes after the 2, so the plugin's insert did wait until the other
  // program had committed.
  EXPECT_EQ(select("SELECT x FROM t ORDER BY rowid"), json::parse(R"([{"x":1},{"x":2},{"x":3}])"));
}

} // namespace
