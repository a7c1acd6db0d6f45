// Writing and reading the feature modules' cache tables: a page of rows is written with one
// prepared statement inside one transaction (cached whole or not at all), a write that fails is
// reported on standard error, cached date columns are read back as text whatever SQLite made of
// them, and background writes can be awaited.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sql.h"
#include "ground/write_failure.h"

namespace sorvek::db {

using SqlRowValues = std::vector<SqlValue>;

// Runs `sql` once per row in one transaction; a failing row rolls the whole batch back.
Result<void> write_rows(SqlPool& pool, const std::string& sql, const std::vector<SqlRowValues>& rows);

// The table a write statement writes into: the name after INTO (INSERT, REPLACE), UPDATE or
// DELETE FROM; the whole statement when it holds none of these.
std::string written_table(std::string_view sql);

// For a write whose failure changes no answer (a cache table, the offline queue): a failed
// `result` of `sql` writes one line on standard error naming the table and the SQL error, "write
// failed: table muzakki: error returned from database: no such table: muzakki" (report_failed_write:
// once per table and error in a run).
template <class T>
void report_failed_statement(std::string_view sql, const Result<T>& result) {
  if (!result) report_failed_write("table " + written_table(sql), result.error_text());
}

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
