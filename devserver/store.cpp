/*
 * Wraps SQLite connections and statements, prepares the database when a store opens, and supplies
 * ids, digests, password hashes, dates and transaction numbers. A statement is prepared, bound,
 * then stepped or run, and must be reset before it is bound again. Store opens the file, starts
 * libsodium, and creates and seeds the tables only if user_version is 0; the remaining set-up runs
 * on every open. SQLite errors surface as std::runtime_error. Calendar dates follow the process's
 * time zone while timestamps are UTC, so use_time_zone has to come before the store is built for
 * seeded dates to match.
 */
#include "store.hpp"

#include <sodium.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "kas.hpp"
#include "records.hpp"

namespace sorvek::devserver {

namespace {

// Call it straight after the failing call: sqlite3_errmsg describes the connection's latest error,
// and another call on it may replace the text.
[[noreturn]] void fail(sqlite3* db, std::string_view what) {
  throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// The 32 bytes must hold the expanded pattern; the longest one in use here takes 19 characters.
// gmtime_r writes to the caller's struct, so threads do not share a result buffer.
std::string format_utc(std::int64_t unix_seconds, const char* pattern) {
  std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, pattern, &tm);
  return buffer;
}

}  // namespace

Stmt::Stmt(sqlite3* db, std::string_view sql) : db_(db) {
  sqlite3_stmt* raw = nullptr;
  // The length is passed along, so the view need not end in a zero byte. On an error SQLite leaves
  // raw null, so nothing is lost by throwing before stmt_ takes ownership. Only the first
  // statement of a text is compiled; scripts go through Db::exec.
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK) {
    fail(db, "prepare");
  }
  stmt_.reset(raw);
}

// Parameter indexes start at 1, whereas the column indexes of the readers below start at 0.
// Returning the statement allows chained calls.
Stmt& Stmt::bind(int index, std::nullptr_t) {
  if (sqlite3_bind_null(stmt_.get(), index) != SQLITE_OK) fail(db_, "bind");
  return *this;
}

Stmt& Stmt::bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_.get(), index, value) != SQLITE_OK) fail(db_, "bind");
  return *this;
}

Stmt& Stmt::bind(int index, double value) {
  if (sqlite3_bind_double(stmt_.get(), index, value) != SQLITE_OK) fail(db_, "bind");
  return *this;
}

Stmt& Stmt::bind(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes before the call returns. Callers bind temporaries
  // such as format_timestamp(when), which are gone by the time the statement runs.
  if (sqlite3_bind_text64(stmt_.get(), index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK) {
    fail(db_, "bind");
  }
  return *this;
}

// True means a row is ready to read, false that the statement has finished. Other results throw,
// and since fail never returns, no value is needed after it.
bool Stmt::step() {
  int rc = sqlite3_step(stmt_.get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(db_, "step");
}

// Runs a statement to its end and drops any rows, as suits INSERT, UPDATE and DELETE.
void Stmt::run() {
  while (step()) {
  }
}

// sqlite3_reset alone keeps the old bindings; clearing them turns a forgotten parameter into NULL
// instead of the previous row's value. The return code is ignored because it repeats an error step
// has already thrown.
void Stmt::reset() {
  sqlite3_reset(stmt_.get());
  sqlite3_clear_bindings(stmt_.get());
}

bool Stmt::is_null(int col) const { return sqlite3_column_type(stmt_.get(), col) == SQLITE_NULL; }

std::int64_t Stmt::int64(int col) const { return sqlite3_column_int64(stmt_.get(), col); }

double Stmt::real(int col) const { return sqlite3_column_double(stmt_.get(), col); }

std::string Stmt::text(int col) const {
  // The pointer is fetched before the length, since the text call may convert the value and so
  // change its size. The copy stays valid after the next step or reset, which the pointer does
  // not. NULL becomes an empty string; opt_text keeps the two apart.
  const auto* p = sqlite3_column_text(stmt_.get(), col);
  int n = sqlite3_column_bytes(stmt_.get(), col);
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
}

std::optional<std::string> Stmt::opt_text(int col) const {
  if (is_null(col)) return std::nullopt;
  return text(col);
}

// sqlite3_column_double reads NULL as 0.0, so the null test is needed to tell a missing amount
// from zero.
std::optional<double> Stmt::opt_real(int col) const {
  if (is_null(col)) return std::nullopt;
  return real(col);
}

Db::Db(const std::string& path) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // Ownership is taken before the result is checked, because a failed open usually still yields a
  // handle that must be closed. raw is null only when SQLite could not allocate one, hence the
  // sqlite3_errstr fallback.
  handle_.reset(raw);
  if (rc != SQLITE_OK) {
    throw std::runtime_error("cannot open " + path + ": " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
  }
  sqlite3_busy_timeout(raw, 5000);
  // Off by default in SQLite and set per connection; without it the ON DELETE CASCADE rules would
  // do nothing.
  exec("PRAGMA foreign_keys = ON");
}

void Db::exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(handle_.get(), sql, nullptr, nullptr, &message) != SQLITE_OK) {
    // The message belongs to SQLite, so it is copied and freed before the throw.
    std::string text = message ? message : "unknown error";
    sqlite3_free(message);
    throw std::runtime_error(text);
  }
}

namespace {

// Runs in Store's initialiser list, so folder and files are settled before the connection opens.
// Old journal or WAL files must not survive a fresh start, as SQLite could apply them to the new
// database; removing an absent file is no error.
Db open_database(const StoreOptions& options) {
  if (options.path != ":memory:") {
    std::filesystem::path file(options.path);
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    if (options.fresh) {
      for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        std::filesystem::remove(options.path + suffix);
      }
    }
  }
  return Db(options.path);
}

}  // namespace

Store::Store(const StoreOptions& options) : db_(open_database(options)) {
  // Must precede the seeding, which draws random ids and hashes passwords. A result of 1 only
  // means libsodium was already initialised, so just negative values fail.
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot be initialised");
  auto version = db_.prepare("PRAGMA user_version");
  version.step();
  // A new SQLite file reports version 0. The version is raised last, after schema and seed, so if
  // either throws that line is not reached.
  if (version.int64(0) == 0) {
    db_.transaction([&] {
      create_schema(db_);
      seed_demo_data(db_, options.now, options.fast_hash);
      db_.exec("PRAGMA user_version = 1");
    });
  }
  // A data file seeded before the cash book existed gets its (empty) table.
  create_kas_schema(db_);
  db_.transaction([&] { ensure_finance_data(db_, options.now); });
  create_indexes(db_);
}

std::string random_hex(std::size_t bytes) {
  std::string raw(bytes, '\0');
  randombytes_buf(raw.data(), raw.size());
  // sodium_bin2hex also writes a terminating zero, hence the extra byte and the pop_back: 16 bytes
  // need 33 and give 32 characters.
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
  hex.pop_back();
  return hex;
}

std::string new_id() {
  unsigned char b[16];
  randombytes_buf(b, sizeof b);
  // Sets the version and variant bits of a random (version 4) UUID: 0xc7 in byte 6 becomes 0x47,
  // and 0x3c in byte 8 becomes 0xbc. The other 122 bits stay random.
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  char hex[33];
  sodium_bin2hex(hex, sizeof hex, b, sizeof b);
  std::string h(hex);
  return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20);
}

// Unsalted, so the same token gives the same 64 hex digits and can be found by the primary key of
// sessions. A salted hash like hash_password's could not be looked up that way.
std::string token_digest(std::string_view token) {
  unsigned char digest[crypto_generichash_BYTES];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr,
                     0);
  char hex[crypto_generichash_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

// The result carries its salt and cost settings, so verify_password needs no other input and
// accepts fast and normal hashes alike.
std::string hash_password(std::string_view password, bool fast) {
  char out[crypto_pwhash_STRBYTES];
  auto ops = fast ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
  auto mem = fast ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
  if (crypto_pwhash_str(out, password.data(), password.size(), ops, mem) != 0) {
    throw std::runtime_error("password hashing ran out of memory");
  }
  return out;
}

bool verify_password(const std::string& hash, std::string_view password) {
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string format_timestamp(std::int64_t unix_seconds) { return format_utc(unix_seconds, "%Y-%m-%d %H:%M:%S"); }

void use_time_zone(const std::string& name) {
  // glibc takes an unknown name for UTC without a word; refuse it here instead. A name is a path
  // under the zone folder, so none may climb out of it.
  const char* dir = std::getenv("TZDIR");
  const std::filesystem::path file = std::filesystem::path(dir && *dir ? dir : "/usr/share/zoneinfo") / name;
  if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos ||
      !std::filesystem::is_regular_file(file)) {
    throw std::invalid_argument("unknown time zone " + name);
  }
  // Replaces any TZ already set, for the whole process. tzset is needed because localtime_r is not
  // required to read the variable again.
  setenv("TZ", name.c_str(), 1);
  tzset();
}

std::tm local_time(std::int64_t unix_seconds) {
  std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

// The local day can differ from the UTC one: in a zone seven hours ahead, 72000 gives 1970-01-02,
// while format_timestamp gives 1970-01-01 20:00:00.
std::string format_date(std::int64_t unix_seconds) {
  std::tm tm = local_time(unix_seconds);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &tm);
  return buffer;
}

// Plain CREATE TABLE fails if a table exists, so this may run only on an empty database; Store's
// version check sees to that. Receipts and distributions hold the person's name beside an id
// without a foreign key, so they stay readable without the person's row.
void create_schema(Db& db) {
  db.exec(R"sql(
    CREATE TABLE staff (
      id TEXT PRIMARY KEY,
      name TEXT NOT NULL,
      email TEXT NOT NULL UNIQUE,
      role TEXT NOT NULL,
      password_hash TEXT NOT NULL
    );
    CREATE TABLE sessions (
      token_digest TEXT PRIMARY KEY,
      user_id TEXT NOT NULL REFERENCES staff(id) ON DELETE CASCADE,
      created_at INTEGER NOT NULL,
      last_seen INTEGER NOT NULL
    );
    CREATE TABLE challenges (
      token TEXT PRIMARY KEY,
      user_id TEXT NOT NULL REFERENCES staff(id) ON DELETE CASCADE,
      created_at INTEGER NOT NULL,
      expires_at INTEGER NOT NULL,
      status TEXT NOT NULL DEFAULT 'waiting',
      decided_at INTEGER,
      finalized INTEGER NOT NULL DEFAULT 0
    );
    CREATE TABLE muzakki (
      id TEXT PRIMARY KEY,
      name TEXT NOT NULL,
      jenis_kelamin TEXT NOT NULL,
      jumlah_tanggungan INTEGER NOT NULL DEFAULT 0,
      phone TEXT,
      alamat TEXT,
      rt TEXT,
      rw TEXT,
      is_active INTEGER NOT NULL DEFAULT 1,
      created_at TEXT NOT NULL
    );
    CREATE TABLE mustahiq (
      id TEXT PRIMARY KEY,
      name TEXT NOT NULL,
      ashnaf TEXT NOT NULL,
      address TEXT,
      description TEXT,
      created_at TEXT NOT NULL
    );
    CREATE TABLE zakat_receipts (
      id TEXT PRIMARY KEY,
      transaction_no TEXT NOT NULL UNIQUE,
      effective_date TEXT NOT NULL,
      contact_id TEXT,
      donatur_name TEXT NOT NULL,
      category TEXT NOT NULL,
      amount REAL NOT NULL,
      jiwa REAL,
      nominal_per_jiwa REAL,
      wealth REAL,
      payment_channel_id TEXT NOT NULL,
      notes TEXT,
      status TEXT NOT NULL DEFAULT 'valid',
      created_at TEXT NOT NULL
    );
    CREATE TABLE zakat_distributions (
      id TEXT PRIMARY KEY,
      transaction_no TEXT NOT NULL UNIQUE,
      effective_date TEXT NOT NULL,
      mustahiq_profile_id TEXT,
      mustahiq_name TEXT NOT NULL,
      category TEXT NOT NULL,
      amount REAL NOT NULL,
      payment_channel_id TEXT NOT NULL,
      notes TEXT,
      status TEXT NOT NULL DEFAULT 'valid',
      created_at TEXT NOT NULL
    );
  )sql");
  create_kas_schema(db);
  create_records_schema(db);
}

// The lists' sort orders and the lookups by owner. Created on every start, so that a data file
// written before an index was added gains it too.
void create_indexes(Db& db) {
  // The NOCASE in the name indexes has to match the collation of a query's ORDER BY, or SQLite
  // cannot use them for sorting.
  db.exec(R"sql(
    CREATE INDEX IF NOT EXISTS sessions_by_user ON sessions (user_id);
    CREATE INDEX IF NOT EXISTS challenges_by_user ON challenges (user_id);
    CREATE INDEX IF NOT EXISTS muzakki_by_name ON muzakki (name COLLATE NOCASE, created_at);
    CREATE INDEX IF NOT EXISTS muzakki_by_time ON muzakki (created_at);
    CREATE INDEX IF NOT EXISTS mustahiq_by_name ON mustahiq (name COLLATE NOCASE, created_at);
    CREATE INDEX IF NOT EXISTS mustahiq_by_time ON mustahiq (created_at);
    CREATE INDEX IF NOT EXISTS zakat_receipts_by_date ON zakat_receipts (effective_date, created_at);
    CREATE INDEX IF NOT EXISTS zakat_distributions_by_date ON zakat_distributions (effective_date, created_at);
  )sql");
}

}  // namespace sorvek::devserver

namespace sorvek::devserver {

// With two receipts stored for 2024-03-05, prefix PNR gives the stem PNR-20240305- and the answer
// PNR-20240305-0003. Nothing is reserved: insert the row before asking again, and keep numbered
// rows in the table, since the number is their count plus one. A table name cannot be a bound
// parameter and is pasted into the SQL, so pass only fixed names.
std::string next_transaction_no(Db& db, std::string_view table, std::string_view prefix, std::string_view date) {
  std::string day;
  for (char c : date) {
    if (c != '-') day += c;
  }
  std::string stem = std::string(prefix) + "-" + day + "-";
  auto count =
      db.prepare("SELECT COUNT(*) FROM " + std::string(table) + " WHERE substr(transaction_no, 1, length(?1)) = ?1");
  count.bind_all(stem);
  count.step();
  char seq[24];
  // Pads to four digits without cutting longer numbers: 10000 is written in full.
  std::snprintf(seq, sizeof seq, "%04lld", static_cast<long long>(count.int64(0)) + 1);
  return stem + seq;
}

}  // namespace sorvek::devserver
