/*
 * Wraps SQLite in rows, connections, a bounded pool and a migration runner. A call on the pool
 * borrows a connection, prepares and binds the statement, steps it to the end and gives the
 * connection back; SQLite's failures travel as error values with its message text. Connections are
 * opened without SQLite's own mutex, so the pool must hand each one to a single user at a time.
 * Pools are entered in a registry by URL, where get_db_pool looks up the application's database.
 */
#include "db/sql.h"

#include <chrono>

namespace sorvek::db {

namespace {

CommandError sqlite_error(sqlite3* db) {
  return error(std::string("error returned from database: ") + sqlite3_errmsg(db));
}

// The cases depend on the order of the alternatives in SqlValue; reordering them would make the
// mismatch messages name the wrong type.
const char* kind_name(const SqlValue& v) {
  switch (v.index()) {
    case 0:
      return "NULL";
    case 1:
      return "INTEGER";
    case 2:
      return "REAL";
    default:
      return "TEXT";
  }
}

CommandError mismatch(const std::string& column, const SqlValue& v, const char* wanted) {
  return error("error occurred while decoding column \"" + column + "\": mismatched types; value type `" +
               std::string(wanted) + "` is not compatible with SQL type `" + kind_name(v) + "`");
}

// Finalizes the statement on every way out, including the early returns when binding or stepping
// fails.
struct Stmt {
  sqlite3_stmt* s = nullptr;
  ~Stmt() {
    if (s) sqlite3_finalize(s);
  }
};

// The reset must come first, because SQLite refuses to bind to a statement that has been stepped
// and not reset. Clearing the old bindings makes a parameter left out of a shorter list NULL
// instead of the previous row's value. Text is bound as SQLITE_TRANSIENT, so SQLite takes its own
// copy and params need not outlive the call.
Result<void> bind_all(sqlite3* db, sqlite3_stmt* s, const std::vector<SqlValue>& params) {
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  for (std::size_t i = 0; i < params.size(); ++i) {
    // SQLite numbers parameters from 1, so params[0] fills ?1.
    int idx = static_cast<int>(i + 1);
    int rc = std::visit(
        [&](const auto& v) -> int {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, Null>)
            return sqlite3_bind_null(s, idx);
          else if constexpr (std::is_same_v<T, std::int64_t>)
            return sqlite3_bind_int64(s, idx, v);
          else if constexpr (std::is_same_v<T, double>)
            return sqlite3_bind_double(s, idx, v);
          else
            return sqlite3_bind_text(s, idx, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        },
        params[i]);
    if (rc != SQLITE_OK) return sqlite_error(db);
  }
  return {};
}

SqlValue column_value(sqlite3_stmt* s, int i) {
  switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(sqlite3_column_int64(s, i));
    case SQLITE_FLOAT:
      return sqlite3_column_double(s, i);
    case SQLITE_NULL:
      return Null{};
    default: {
      // Blobs take this branch too and are read as text. The text is fetched before its byte
      // count, since the fetch may convert the value and change its length; using the count keeps
      // embedded zero bytes.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
      return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
    }
  }
}

}  // namespace

SqlRow::SqlRow(std::vector<std::string> columns, std::vector<SqlValue> values)
    : columns_(std::make_shared<const std::vector<std::string>>(std::move(columns))), values_(std::move(values)) {}

// Compares names exactly, case included, and gives the first match when a query returns two
// columns of one name. The pointer refers into this row and is valid only as long as its values
// are.
const SqlValue* SqlRow::find(const std::string& column) const {
  for (std::size_t i = 0; i < columns_->size(); ++i) {
    if ((*columns_)[i] == column) return &values_[i];
  }
  return nullptr;
}

// Declares v in the calling method and returns from that method when the column is absent, so each
// getter below continues with a non-null v.
#define SORVEK_ROW_LOOKUP(column)   \
  const SqlValue* v = find(column); \
  if (!v) return error("no column found for name: " + (column))

Result<std::string> SqlRow::get_text(const std::string& column) const {
  SORVEK_ROW_LOOKUP(column);
  if (auto* s = std::get_if<std::string>(v)) return *s;
  return mismatch(column, *v, "String");
}
Result<std::optional<std::string>> SqlRow::get_opt_text(const std::string& column) const {
  SORVEK_ROW_LOOKUP(column);
  if (std::holds_alternative<Null>(*v)) return std::optional<std::string>{};
  if (auto* s = std::get_if<std::string>(v)) return std::optional<std::string>{*s};
  return mismatch(column, *v, "String");
}
Result<std::int64_t> SqlRow::get_int(const std::string& column) const {
  SORVEK_ROW_LOOKUP(column);
  if (auto* i = std::get_if<std::int64_t>(v)) return *i;
  return mismatch(column, *v, "i64");
}
Result<std::optional<std::int64_t>> SqlRow::get_opt_int(const std::string& column) const {
  SORVEK_ROW_LOOKUP(column);
  if (std::holds_alternative<Null>(*v)) return std::optional<std::int64_t>{};
  if (auto* i = std::get_if<std::int64_t>(v)) return std::optional<std::int64_t>{*i};
  return mismatch(column, *v, "i64");
}
Result<std::optional<double>> SqlRow::get_opt_real(const std::string& column) const {
  SORVEK_ROW_LOOKUP(column);
  if (std::holds_alternative<Null>(*v)) return std::optional<double>{};
  if (auto* d = std::get_if<double>(v)) return std::optional<double>{*d};
  // An integer is accepted as well, since SQLite can hand back a whole number as INTEGER: 5
  // becomes 5.0. The integer getters make no such conversion from REAL.
  if (auto* i = std::get_if<std::int64_t>(v)) return std::optional<double>{static_cast<double>(*i)};
  return mismatch(column, *v, "f64");
}
#undef SORVEK_ROW_LOOKUP

// Accepts a null handle, and if a statement is still open SQLite delays the real close until that
// statement is finalized.
Connection::~Connection() { sqlite3_close_v2(db_); }

// Runs only the first statement in sql; scripts belong in exec_script. Rows it produces are
// stepped over and dropped, and the returned count has a meaning only after INSERT, UPDATE or
// DELETE.
Result<std::int64_t> Connection::execute(const std::string& sql, const std::vector<SqlValue>& params) {
  Stmt st;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st.s, nullptr) != SQLITE_OK) return sqlite_error(db_);
  SORVEK_TRY(bind_all(db_, st.s, params));
  int rc;
  while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) return sqlite_error(db_);
  return static_cast<std::int64_t>(sqlite3_changes(db_));
}

Result<std::vector<SqlRow>> Connection::fetch_all(const std::string& sql, const std::vector<SqlValue>& params) {
  Stmt st;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st.s, nullptr) != SQLITE_OK) return sqlite_error(db_);
  SORVEK_TRY(bind_all(db_, st.s, params));
  int n = sqlite3_column_count(st.s);
  // One list of column names is shared by all rows of the result, so a large result does not
  // repeat them per row.
  auto columns = std::make_shared<std::vector<std::string>>();
  for (int i = 0; i < n; ++i) columns->push_back(sqlite3_column_name(st.s, i));
  std::vector<SqlRow> rows;
  int rc;
  while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
    std::vector<SqlValue> values;
    values.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) values.push_back(column_value(st.s, i));
    SqlRow row({}, std::move(values));
    row.columns_ = columns;
    rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) return sqlite_error(db_);
  return rows;
}

// Reads the whole result and keeps the first column of the first row. No row is an error, whereas
// a row holding NULL succeeds with Null.
Result<SqlValue> Connection::fetch_scalar(const std::string& sql, const std::vector<SqlValue>& params) {
  auto rows = SORVEK_TRY(fetch_all(sql, params));
  if (rows.empty() || rows.front().values().empty())
    return error("no rows returned by a query that expected to return at least one row");
  return rows.front().values().front();
}

// Runs several statements separated by semicolons, without parameters. It stops at the first
// failure and does not undo the earlier ones, so callers that need all or nothing open a
// transaction first.
Result<void> Connection::exec_script(const std::string& sql) {
  char* msg = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
    // The message is copied before SQLite's buffer is freed.
    std::string text = msg ? msg : sqlite3_errmsg(db_);
    sqlite3_free(msg);
    return error("error returned from database: " + text);
  }
  return {};
}

// Emptying the source leaves one owner, so the statement is finalized once.
Connection::Prepared::Prepared(Prepared&& o) noexcept : db_(o.db_), stmt_(o.stmt_) { o.stmt_ = nullptr; }
Connection::Prepared::~Prepared() {
  if (stmt_) sqlite3_finalize(stmt_);
}
// Can be called again and again, because bind_all resets the statement before each run.
Result<std::int64_t> Connection::Prepared::run(const std::vector<SqlValue>& params) {
  SORVEK_TRY(bind_all(db_, stmt_, params));
  int rc;
  while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) {
    // The error text is taken before the reset, while it still describes the failed step.
    auto e = sqlite_error(db_);
    sqlite3_reset(stmt_);
    return e;
  }
  return static_cast<std::int64_t>(sqlite3_changes(db_));
}

Result<Connection::Prepared> Connection::prepare(const std::string& sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return sqlite_error(db_);
  return Prepared(db_, s);
}

// A size of 0 is raised to 1, as a pool without slots would leave acquire() waiting forever.
Result<std::shared_ptr<SqlPool>> SqlPool::open(const std::filesystem::path& file, std::size_t size) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return error("failed to create folder " + file.parent_path().string() + ": " + ec.message());
  std::shared_ptr<SqlPool> pool(new SqlPool(file, size == 0 ? 1 : size));
  // Open one connection now so a file that cannot be opened fails at start-up, not later.
  auto first = SORVEK_TRY(pool->connect());
  pool->idle_.push_back(std::move(first));
  pool->open_count_ = 1;
  return pool;
}

Result<std::unique_ptr<Connection>> SqlPool::connect() {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(file_.c_str(), &raw,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
  // SQLite can return a handle even when opening fails; wrapping it before the check gets it
  // closed on that path too.
  auto conn = std::make_unique<Connection>(raw);
  if (rc != SQLITE_OK) return sqlite_error(raw);
  sqlite3_busy_timeout(raw, 10000);
  // WAL mode stays with the file, but synchronous and foreign_keys belong to the connection and
  // must be set on each new one.
  SORVEK_TRY(conn->exec_script("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;"));
  return conn;
}

// Prefers an idle connection, then opens a new one while below the limit, and otherwise waits with
// no time limit.
Result<std::unique_ptr<Connection>> SqlPool::acquire() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!idle_.empty()) {
      auto c = std::move(idle_.back());
      idle_.pop_back();
      return c;
    }
    if (open_count_ < size_) {
      // The slot is counted before the lock is let go, so threads opening at the same time cannot
      // exceed the limit: with size_ 2 and one open, the count becomes 2 and the next caller
      // waits. Opening runs unlocked because it may block on the file.
      ++open_count_;
      lock.unlock();
      auto c = connect();
      if (!c) {
        std::lock_guard relock(mutex_);
        --open_count_;
      }
      return c;
    }
    cv_.wait(lock);
  }
}

void SqlPool::release(std::unique_ptr<Connection> c) {
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(c));
  }
  // One returned connection can serve one waiter, so waking a single thread is enough.
  cv_.notify_one();
}

// The body must use the connection it is given and not call the pool again: with all others in
// use, the inner call would wait for the connection its own caller holds. An error returned by the
// body still gives the connection back.
Result<void> SqlPool::with_connection(const std::function<Result<void>(Connection&)>& body) {
  auto conn = SORVEK_TRY(acquire());
  auto r = body(*conn);
  release(std::move(conn));
  return r;
}

Result<std::int64_t> SqlPool::execute(const std::string& sql, const std::vector<SqlValue>& params) {
  // The SQL result travels in out while the lambda reports success, so the check around
  // with_connection stops only when no connection was obtained; past it, out is filled.
  std::optional<Result<std::int64_t>> out;
  SORVEK_TRY(with_connection([&](Connection& c) -> Result<void> {
    out.emplace(c.execute(sql, params));
    return {};
  }));
  return std::move(*out);
}

Result<std::vector<SqlRow>> SqlPool::fetch_all(const std::string& sql, const std::vector<SqlValue>& params) {
  std::optional<Result<std::vector<SqlRow>>> out;
  SORVEK_TRY(with_connection([&](Connection& c) -> Result<void> {
    out.emplace(c.fetch_all(sql, params));
    return {};
  }));
  return std::move(*out);
}

Result<SqlValue> SqlPool::fetch_scalar(const std::string& sql, const std::vector<SqlValue>& params) {
  std::optional<Result<SqlValue>> out;
  SORVEK_TRY(with_connection([&](Connection& c) -> Result<void> {
    out.emplace(c.fetch_scalar(sql, params));
    return {};
  }));
  return std::move(*out);
}

// BEGIN IMMEDIATE takes the write lock at the start, so waiting for another writer happens before
// the body has done any work. The body must not begin or end a transaction itself.
Result<void> SqlPool::transaction(const std::function<Result<void>(Connection&)>& body) {
  return with_connection([&](Connection& c) -> Result<void> {
    SORVEK_TRY(c.exec_script("BEGIN IMMEDIATE"));
    auto r = body(c);
    if (!r) {
      (void)c.exec_script("ROLLBACK");
      return r;
    }
    auto commit = c.exec_script("COMMIT");
    // A failed COMMIT can leave the transaction open; rolling back keeps it from going back to the
    // pool with the connection.
    if (!commit) (void)c.exec_script("ROLLBACK");
    return commit;
  });
}

// Applies migrations in the order given and skips versions already recorded, so editing the script
// of an applied version has no effect; a change needs a new version number.
Result<void> apply_migrations(SqlPool& pool, const std::vector<Migration>& migrations) {
  return pool.with_connection([&](Connection& c) -> Result<void> {
    SORVEK_TRY(
        c.exec_script("CREATE TABLE IF NOT EXISTS _migrations (version INTEGER PRIMARY KEY, description TEXT NOT NULL, "
                      "installed_on TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP, checksum TEXT NOT NULL)"));
    for (const auto& m : migrations) {
      auto applied = SORVEK_TRY(c.fetch_all("SELECT version FROM _migrations WHERE version = ?1", {m.version}));
      if (!applied.empty()) continue;
      SORVEK_TRY(c.exec_script("BEGIN IMMEDIATE"));
      auto run = c.exec_script(m.sql);
      if (run) {
        // The record is written in the same transaction as the script, so a failure of either
        // undoes both and the migration is tried again at the next start.
        auto rec = c.execute("INSERT INTO _migrations (version, description, checksum) VALUES (?1, ?2, ?3)",
                             {m.version, m.description, std::to_string(std::hash<std::string>{}(m.sql))});
        if (!rec) run = rec.error();
      }
      if (!run) {
        (void)c.exec_script("ROLLBACK");
        return error("migration " + std::to_string(m.version) + " (" + m.description + ") failed: " + run.error_text());
      }
      SORVEK_TRY(c.exec_script("COMMIT"));
    }
    return {};
  });
}

void DatabaseRegistry::insert(const std::string& url, std::shared_ptr<SqlPool> pool) {
  std::unique_lock lock(mutex_);
  pools_[url] = std::move(pool);
}

// Returns a shared pointer, so a pool in use stays alive even if insert() replaces its entry
// meanwhile.
std::shared_ptr<SqlPool> DatabaseRegistry::find(const std::string& url) const {
  std::shared_lock lock(mutex_);
  auto it = pools_.find(url);
  return it == pools_.end() ? nullptr : it->second;
}

Result<std::shared_ptr<SqlPool>> get_db_pool(const DatabaseRegistry* registry) {
  if (!registry) return error("Database not found");
  auto pool = registry->find(kDatabaseUrl);
  if (!pool) return error("Database not found");
  return pool;
}

}  // namespace sorvek::db
