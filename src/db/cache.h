// Writing and reading the feature modules' cache tables: a page of rows is written with one
// prepared statement inside one transaction (cached whole or not at all), cached date columns are
// read back as text whatever SQLite made of them, and background writes can be awaited.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "db/sql.h"

namespace sorvek::db {

using SqlRowValues = std::vector<SqlValue>;

// Runs `sql` once per row in one transaction; a failing row rolls the whole batch back.
Result<void> write_rows(SqlPool& pool, const std::string& sql, const std::vector<SqlRowValues>& rows);

// A DATETIME column: NULL gives nothing, text gives the text. The column's numeric affinity turns a
// date text made only of digits ("2024") into a number; that number is given back as text.
Result<std::optional<std::string>> get_datetime_text(const SqlRow& row, const std::string& column);

// Counts the cache writes that run as detached tasks, so whoever needs to (tests, the benchmark)
// can wait until they have finished. Writers call begin() before spawning and end() when done.
class BackgroundWrites {
 public:
  void begin();
  void end();
  std::size_t running() const;
  // Blocks until no write runs or the time is up; answers whether none runs.
  bool wait_idle(std::chrono::milliseconds timeout) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable cv_;
  std::size_t running_ = 0;
};

}  // namespace sorvek::db
