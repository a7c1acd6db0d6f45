/*
 * Supports the cache tables on both sides: batches of rows go in through one transaction, and date
 * columns come out as text. Beside that, it finds the table name in a write statement for failure
 * messages and counts running background writes. The counter is shared between threads under one
 * mutex, and each begin() needs a matching end() or wait_idle() runs into its timeout.
 */
#include "db/cache.h"

#include <cctype>
#include <charconv>

namespace sorvek::db {

Result<void> write_rows(SqlPool& pool, const std::string& sql, const std::vector<SqlRowValues>& rows) {
  // An empty page takes no connection and no write lock.
  if (rows.empty()) return {};
  return pool.transaction([&](Connection& c) -> Result<void> {
    auto statement = SORVEK_TRY(c.prepare(sql));
    for (const auto& row : rows) {
      SORVEK_TRY(statement.run(row));
    }
    return {};
  });
}

// Splits the statement at blanks and opening brackets, so "insert into muzakki(id)" gives the
// words insert, into, muzakki and "id)". Keywords are compared in upper case, but the name is
// returned as written. The first match wins: in an INSERT with ON CONFLICT DO UPDATE, INTO comes
// before UPDATE and decides.
std::string written_table(std::string_view sql) {
  std::vector<std::string> words;
  std::vector<std::string> keys;  // each word upper-cased, to compare
  std::size_t i = 0;
  auto separator = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '('; };
  while (i < sql.size()) {
    while (i < sql.size() && separator(sql[i])) ++i;
    const std::size_t start = i;
    while (i < sql.size() && !separator(sql[i])) ++i;
    if (i == start) break;
    words.emplace_back(sql.substr(start, i - start));
    std::string key = words.back();
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    keys.push_back(std::move(key));
  }
  for (std::size_t w = 0; w < keys.size(); ++w) {
    std::size_t name = w + 1;
    if (keys[w] == "UPDATE") {
      // With "UPDATE OR REPLACE t", name moves from 1 to 3 and lands on t.
      if (name + 1 < keys.size() && keys[name] == "OR") name += 2;  // UPDATE OR REPLACE t
    } else if (keys[w] != "INTO" && !(keys[w] == "FROM" && w > 0 && keys[w - 1] == "DELETE")) {
      continue;
    }
    if (name < words.size()) return words[name];
  }
  return std::string(sql);
}

namespace {
std::string real_text(double d) {
  // Shortest form that reads back the same, independent of the process locale.
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  if (ec != std::errc()) return std::to_string(d);
  return std::string(buf, end);
}
}  // namespace

// A missing column is an error, unlike a NULL, which gives an empty optional.
Result<std::optional<std::string>> get_datetime_text(const SqlRow& row, const std::string& column) {
  const SqlValue* v = row.find(column);
  if (!v) return error("no column found for name: " + column);
  if (auto* i = std::get_if<std::int64_t>(v)) return std::optional<std::string>{std::to_string(*i)};
  if (auto* d = std::get_if<double>(v)) return std::optional<std::string>{real_text(*d)};
  return row.get_opt_text(column);
}

void BackgroundWrites::begin() {
  std::lock_guard lock(mutex_);
  ++running_;
}

void BackgroundWrites::end() {
  {
    std::lock_guard lock(mutex_);
    if (running_ > 0) --running_;
  }
  cv_.notify_all();
}

std::size_t BackgroundWrites::running() const {
  std::lock_guard lock(mutex_);
  return running_;
}

bool BackgroundWrites::wait_idle(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // The condition is checked before waiting and after each wake-up, so an idle counter answers
  // true at once and a stray wake-up does no harm.
  return cv_.wait_for(lock, timeout, [&] { return running_ == 0; });
}

}  // namespace sorvek::db
