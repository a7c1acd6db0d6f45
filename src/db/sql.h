// The SQL service: a small pool of SQLite connections per open database (WAL journal, busy
// timeout, so readers never fail because a writer is busy), the registry of open databases keyed by
// URL, and the migrations. Statements always bind their values; no text is ever spliced into SQL.
#pragma once

#include <sqlite3.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <variant>
#include <vector>

#include "ground/result.h"

namespace sorvek::db {

struct Null {
  bool operator==(const Null&) const = default;
};
using SqlValue = std::variant<Null, std::int64_t, double, std::string>;

class SqlRow {
 public:
  SqlRow(std::vector<std::string> columns, std::vector<SqlValue> values);

  const SqlValue* find(const std::string& column) const;
  const std::vector<std::string>& columns() const { return *columns_; }
  const std::vector<SqlValue>& values() const { return values_; }

  // Typed reads (`sql_row_get`): fail when the column is missing or holds another kind.
  Result<std::string> get_text(const std::string& column) const;
  Result<std::optional<std::string>> get_opt_text(const std::string& column) const;
  Result<std::int64_t> get_int(const std::string& column) const;
  Result<std::optional<std::int64_t>> get_opt_int(const std::string& column) const;
  Result<std::optional<double>> get_opt_real(const std::string& column) const;

 private:
  std::shared_ptr<const std::vector<std::string>> columns_;
  std::vector<SqlValue> values_;
  friend class Connection;
};

// One open connection; used by a single caller at a time.
class Connection {
 public:
  explicit Connection(sqlite3* db) : db_(db) {}
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Result<std::int64_t> execute(const std::string& sql, const std::vector<SqlValue>& params = {});
  Result<std::vector<SqlRow>> fetch_all(const std::string& sql, const std::vector<SqlValue>& params = {});
  Result<SqlValue> fetch_scalar(const std::string& sql, const std::vector<SqlValue>& params = {});
  Result<void> exec_script(const std::string& sql);

  // A statement prepared once and run many times (batch writes inside a transaction).
  class Prepared {
   public:
    Prepared(Prepared&&) noexcept;
    ~Prepared();
    Result<std::int64_t> run(const std::vector<SqlValue>& params);

   private:
    friend class Connection;
    Prepared(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    sqlite3* db_;
    sqlite3_stmt* stmt_;
  };
  Result<Prepared> prepare(const std::string& sql);

  sqlite3* raw() { return db_; }

 private:
  sqlite3* db_;
};

class SqlPool : public std::enable_shared_from_this<SqlPool> {
 public:
  // Opens (creating when missing) the file with up to `size` connections.
  static Result<std::shared_ptr<SqlPool>> open(const std::filesystem::path& file, std::size_t size = 4);

  Result<std::int64_t> execute(const std::string& sql, const std::vector<SqlValue>& params = {});
  Result<std::vector<SqlRow>> fetch_all(const std::string& sql, const std::vector<SqlValue>& params = {});
  Result<SqlValue> fetch_scalar(const std::string& sql, const std::vector<SqlValue>& params = {});

  // Runs `body` inside one transaction: committed when it succeeds, rolled back otherwise.
  Result<void> transaction(const std::function<Result<void>(Connection&)>& body);

  // Borrows a connection for a sequence of statements.
  Result<void> with_connection(const std::function<Result<void>(Connection&)>& body);

  const std::filesystem::path& file() const { return file_; }

 private:
  explicit SqlPool(std::filesystem::path file, std::size_t size) : file_(std::move(file)), size_(size) {}
  Result<std::unique_ptr<Connection>> acquire();
  void release(std::unique_ptr<Connection> c);
  Result<std::unique_ptr<Connection>> connect();

  std::filesystem::path file_;
  std::size_t size_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::size_t open_count_ = 0;
};

struct Migration {
  std::int64_t version;
  std::string description;
  std::string sql;
};

// Applies the migrations that the database's bookkeeping table does not record yet.
Result<void> apply_migrations(SqlPool& pool, const std::vector<Migration>& migrations);

// The open databases by URL ("sqlite:sorvek.db"), read-mostly after start-up.
class DatabaseRegistry {
 public:
  void insert(const std::string& url, std::shared_ptr<SqlPool> pool);
  std::shared_ptr<SqlPool> find(const std::string& url) const;

 private:
  mutable std::shared_mutex mutex_;
  std::map<std::string, std::shared_ptr<SqlPool>> pools_;
};

inline constexpr const char* kDatabaseUrl = "sqlite:sorvek.db";

// The feature modules' pool lookup: the pool of "sqlite:sorvek.db", or "Database not found".
Result<std::shared_ptr<SqlPool>> get_db_pool(const DatabaseRegistry* registry);

}  // namespace sorvek::db
