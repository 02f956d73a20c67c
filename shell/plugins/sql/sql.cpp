#include <filesystem>
#include <fmt/format.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "database.h"
#include "reply_form.h"
#include "shell/plugins.h"
#include "shell/serial_worker.h"

namespace shell::sql {

namespace {

enum class Command : std::uint8_t { Load, Execute, Select, Close };

std::optional<Command> command_of(std::string_view name) {
  if (name == "load")
    return Command::Load;
  if (name == "execute")
    return Command::Execute;
  if (name == "select")
    return Command::Select;
  if (name == "close")
    return Command::Close;
  return std::nullopt;
}

struct Job {
  Command command;
  CommandCall call;
  std::filesystem::path config_dir; // read on the main thread, for load
};

std::string not_loaded(std::string_view id) {
  return fmt::format("database {} not loaded", id);
}

// The values array of a call; absent or null is no values.
Result<const nlohmann::json*> values_of(const CommandCall& call) {
  static const nlohmann::json no_values = nlohmann::json::array();
  SHELL_TRY_ASSIGN(const nlohmann::json* args, call.args());
  auto it = args->find("values");
  if (it == args->end() || it->is_null())
    return &no_values;
  if (!it->is_array())
    return argument_error(call, "values",
                          fmt::format("expected an array of values, got {}", it->type_name()));
  return &*it;
}

// The `jsonColumns` of a select: names of TEXT columns holding JSON, sent as
// the values they hold instead of as strings; absent or null is none.
Result<std::vector<std::string>> json_columns_of(const CommandCall& call) {
  SHELL_TRY_ASSIGN(const nlohmann::json* args, call.args());
  std::vector<std::string> names;
  auto it = args->find("jsonColumns");
  if (it == args->end() || it->is_null())
    return names;
  const auto refused = [&] {
    return argument_error(call, "jsonColumns", "expected an array of column names");
  };
  if (!it->is_array())
    return refused();
  for (const auto& name : *it) {
    if (!name.is_string())
      return refused();
    names.push_back(name.get<std::string>());
  }
  return names;
}

// One database and the thread that runs its statements in arrival order.
class Connection {
public:
  Connection(std::string id, std::filesystem::path folder, std::string file_name)
      : m_id(std::move(id)), m_folder(std::move(folder)), m_file_name(std::move(file_name)),
        m_worker([this](Job& job) { handle(job); }) {}

  void push(Job job) { m_worker.push(std::move(job)); }
  // The thread ends after the jobs queued so far.
  void finish() { m_worker.finish(); }
  [[nodiscard]] bool finished() const { return m_worker.finished(); }

private:
  void handle(Job& job) {
    switch (job.command) {
    case Command::Load:
      std::move(job.call.reply).settle(load());
      return;
    case Command::Execute:
    case Command::Select: {
      auto result = run(job.command, job.call);
      if (!result.ok()) {
        std::move(job.call.reply).reject(std::move(result).error().message);
        return;
      }
      std::move(job.call.reply).resolve_json(std::move(result).value());
      return;
    }
    case Command::Close:
      m_database.reset();
      std::move(job.call.reply).resolve(true);
      return;
    }
  }

  // Loading again keeps the open database; a failed open is tried again.
  Result<std::string> load() {
    if (!m_database) {
      SHELL_TRY_ASSIGN(Database database, Database::open(m_folder, m_file_name));
      m_database.emplace(std::move(database));
    }
    return m_id;
  }

  // The reply's JSON text.
  Result<std::string> run(Command command, CommandCall& call) {
    if (!m_database)
      return make_error(not_loaded(m_id));
    SHELL_TRY_ASSIGN(std::string query, arg<std::string>(call, "query"));
    // SQLite would stop reading at the NUL and skip the rest unseen.
    if (query.find('\0') != std::string::npos)
      return argument_error(call, "query", "the query holds a NUL character");
    SHELL_TRY_ASSIGN(const nlohmann::json* values, values_of(call));
    if (command == Command::Select) {
      SHELL_TRY_ASSIGN(std::vector<std::string> json_columns, json_columns_of(call));
      // The page can take the first rows while later ones are read.
      const Database::PieceOffer offer = [&call](std::string& piece) {
        return call.reply.offer_piece(piece);
      };
      return m_database->select_in_pieces(query, *values, json_columns, offer, k_reply_piece_bytes);
    }
    SHELL_TRY_ASSIGN(ExecuteOutcome outcome, m_database->execute(query, *values));
    return fmt::format("[{},{}]", outcome.rows_affected, outcome.last_insert_id);
  }

  std::string m_id;
  std::filesystem::path m_folder;
  std::string m_file_name;
  std::optional<Database> m_database; // the worker's alone
  SerialWorker<Job> m_worker;         // last: stops before the database closes
};

// Answers a close of every database once the last of them has closed.
struct ClosedAll {
  explicit ClosedAll(Reply r) : reply(std::move(r)) {}
  ClosedAll(const ClosedAll&) = delete;
  ClosedAll& operator=(const ClosedAll&) = delete;
  ~ClosedAll() {
    try {
      std::move(reply).resolve(true);
    } catch (...) {
      // The sink only posts to the main loop; nothing sensible is left to do.
    }
  }
  Reply reply;
};

// The main thread only queues each call on one intake thread, which parses
// the arguments and hands the call to its database's queue. Calls on one
// database therefore run in the order they arrived.
class SqlPlugin final : public Plugin {
public:
  [[nodiscard]] std::string_view name() const override { return "sql"; }

  Result<void> initialize(App& /*app*/) override {
    if (m_intake)
      return {};
    try {
      m_intake = std::make_unique<SerialWorker<Job>>([this](Job& job) { route(job); });
    } catch (const std::system_error& e) {
      return make_error(fmt::format("Couldn't start the SQL thread: {}", e.what()));
    }
    return {};
  }

  [[nodiscard]] bool has_command(std::string_view command) const override {
    return command_of(command).has_value();
  }

  void invoke(App& app, std::string_view command, CommandCall call) override {
    auto which = command_of(command);
    if (!which) {
      std::string text = "Command " + call.name + " not found";
      std::move(call.reply).reject(std::move(text));
      return;
    }
    if (!m_intake) {
      std::move(call.reply).reject("The SQL plug-in is not initialized");
      return;
    }
    std::filesystem::path config_dir = *which == Command::Load ? app.config_dir() : "";
    m_intake->push(Job{*which, std::move(call), std::move(config_dir)});
  }

private:
  // On the intake thread, which alone touches the connection maps.
  void route(Job& job) {
    if (job.command == Command::Close) {
      close(job);
      return;
    }
    auto id = arg<std::string>(job.call, "db");
    if (!id.ok()) {
      std::move(job.call.reply).reject(std::move(id).error().message);
      return;
    }
    auto found = m_connections.find(*id);
    if (job.command == Command::Load && found == m_connections.end()) {
      auto file_name = database_file_name(*id);
      if (!file_name.ok()) {
        std::move(job.call.reply).reject(std::move(file_name).error().message);
        return;
      }
      try {
        auto connection = std::make_unique<Connection>(*id, job.config_dir, *file_name);
        found = m_connections.emplace(*id, std::move(connection)).first;
      } catch (const std::system_error& e) {
        std::move(job.call.reply)
            .reject(fmt::format("Couldn't start a thread for database {}: {}", *id, e.what()));
        return;
      }
    }
    if (found == m_connections.end()) {
      std::move(job.call.reply).reject(not_loaded(*id));
      return;
    }
    found->second->push(std::move(job));
  }

  void close(Job& job) {
    auto id = optional_arg<std::string>(job.call, "db");
    if (!id.ok()) {
      std::move(job.call.reply).reject(std::move(id).error().message);
      return;
    }
    if (id->has_value()) {
      auto found = m_connections.find(**id);
      if (found == m_connections.end()) {
        std::move(job.call.reply).resolve(false);
        return;
      }
      retire(found, std::move(job));
      return;
    }
    if (m_connections.empty()) {
      std::move(job.call.reply).resolve(false);
      return;
    }
    auto all = std::make_shared<ClosedAll>(std::move(job.call.reply));
    while (!m_connections.empty()) {
      CommandCall each{.name = job.call.name,
                       .args_json = {},
                       .headers = {},
                       .window_label = job.call.window_label,
                       .webview_label = job.call.webview_label,
                       .origin = job.call.origin,
                       .grants = {},
                       .reply = Reply([all](const ReplyOutcome&) {})};
      retire(m_connections.begin(), Job{Command::Close, std::move(each), {}});
    }
  }

  // The connection's last job is `closing`; later calls find it gone.
  void retire(std::map<std::string, std::unique_ptr<Connection>, std::less<>>::iterator found,
              Job closing) {
    auto connection = std::move(found->second);
    m_connections.erase(found);
    connection->push(std::move(closing));
    connection->finish();
    // Joins the threads of connections closed earlier that have ended.
    std::erase_if(m_closing, [](const auto& closed) { return closed->finished(); });
    m_closing.push_back(std::move(connection));
  }

  std::map<std::string, std::unique_ptr<Connection>, std::less<>> m_connections;
  std::vector<std::unique_ptr<Connection>> m_closing;
  std::unique_ptr<SerialWorker<Job>> m_intake; // last: stops first
};

} // namespace

} // namespace shell::sql

namespace shell::plugins {

std::unique_ptr<Plugin> sql() {
  return std::make_unique<shell::sql::SqlPlugin>();
}

} // namespace shell::plugins
