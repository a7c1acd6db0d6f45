// The stand-in server's state: one SQLite database behind one mutex. Every request handler takes
// the lock through Store::run, so statements never interleave and a handler's reads and writes are
// consistent without further care.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace sorvek::devserver {

class Stmt {
 public:
  Stmt(sqlite3* db, std::string_view sql);

  Stmt& bind(int index, std::nullptr_t);
  Stmt& bind(int index, std::int64_t value);
  Stmt& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
  Stmt& bind(int index, bool value) { return bind(index, static_cast<std::int64_t>(value ? 1 : 0)); }
  Stmt& bind(int index, double value);
  Stmt& bind(int index, std::string_view value);
  Stmt& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
  Stmt& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
  template <class T>
  Stmt& bind(int index, const std::optional<T>& value) {
    return value ? bind(index, *value) : bind(index, nullptr);
  }

  // Binds the values to ?1, ?2, ... in order.
  template <class... Args>
  Stmt& bind_all(const Args&... args) {
    int index = 0;
    (bind(++index, args), ...);
    return *this;
  }

  // Advances to the next row; false when the statement is done.
  bool step();
  // Runs a statement that yields no rows.
  void run();
  void reset();

  bool is_null(int col) const;
  std::int64_t int64(int col) const;
  double real(int col) const;
  std::string text(int col) const;
  std::optional<std::string> opt_text(int col) const;
  std::optional<double> opt_real(int col) const;

 private:
  struct Finalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
  };
  sqlite3* db_;
  std::unique_ptr<sqlite3_stmt, Finalize> stmt_;
};

class Db {
 public:
  explicit Db(const std::string& path);

  Stmt prepare(std::string_view sql) { return Stmt(handle_.get(), sql); }
  void exec(const char* sql);

  // Runs fn inside one transaction; an exception rolls everything back.
  template <class F>
  auto transaction(F&& fn) {
    exec("BEGIN IMMEDIATE");
    try {
      if constexpr (std::is_void_v<decltype(fn())>) {
        fn();
        exec("COMMIT");
      } else {
        auto result = fn();
        exec("COMMIT");
        return result;
      }
    } catch (...) {
      sqlite3_exec(handle_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

  std::int64_t changes() const { return sqlite3_changes64(handle_.get()); }

 private:
  struct Close {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  };
  std::unique_ptr<sqlite3, Close> handle_;
};

struct StoreOptions {
  std::string path;        // a file, or ":memory:"
  bool fresh = false;      // drop whatever the file holds and seed again
  bool fast_hash = false;  // cheapest password hashing, for tests only
  std::int64_t now = 0;    // seed time, unix seconds
};

class Store {
 public:
  explicit Store(const StoreOptions& options);

  template <class F>
  auto run(F&& fn) {
    std::lock_guard lock(mutex_);
    return fn(db_);
  }

 private:
  std::mutex mutex_;
  Db db_;
};

// Helpers shared by the routes.
std::string random_hex(std::size_t bytes);
std::string new_id();                              // a random UUID (version 4) text
std::string token_digest(std::string_view token);  // sessions are kept by digest, never in clear
std::string hash_password(std::string_view password, bool fast);
bool verify_password(const std::string& hash, std::string_view password);
std::string format_timestamp(std::int64_t unix_seconds);  // "YYYY-MM-DD HH:MM:SS", UTC

// The mosque's calendar. Moments are kept in UTC, but the day an entry belongs to (its effective
// date, the report's month, the dashboard's periods) is the mosque's local day: an entry made at
// 01:52 in Jakarta belongs to that day, not to the UTC day before. The zone is the process's own,
// as the C library reads it (TZ, else the machine's /etc/localtime).
// Makes `name` (an IANA name such as "Asia/Jakarta", or "UTC") the zone; throws
// std::invalid_argument for a name the system's zone files do not hold.
void use_time_zone(const std::string& name);
std::string format_date(std::int64_t unix_seconds);  // "YYYY-MM-DD", the mosque's local day
std::tm local_time(std::int64_t unix_seconds);       // the local calendar fields of a moment
inline constexpr std::int64_t kHour = std::int64_t{60} * 60;
inline constexpr std::int64_t kDay = 24 * kHour;

// The next number of the zakat book in `table` for an entry dated `date` (YYYY-MM-DD), such as
// "PNR-20240315-0003". Entries are voided, never removed, so the count never goes back.
std::string next_transaction_no(Db& db, std::string_view table, std::string_view prefix, std::string_view date);

void create_schema(Db& db);
void create_indexes(Db& db);
void seed_demo_data(Db& db, std::int64_t now, bool fast_hash);
// The mosque settings and the charity boxes (finance_data.cpp): created and seeded when the
// database does not hold them yet, so that a data file from an earlier version gains them.
void ensure_finance_data(Db& db, std::int64_t now);

}  // namespace sorvek::devserver
