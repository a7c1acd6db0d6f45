#include "db/schema.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <system_error>

#include "ground/files.h"

namespace sorvek::db {

namespace {
constexpr const char* kInitialSetup = R"sql(
CREATE TABLE IF NOT EXISTS key_value_store (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP
);
CREATE TABLE IF NOT EXISTS offline_queue (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    action TEXT NOT NULL,
    path TEXT NOT NULL,
    payload TEXT,
    status TEXT DEFAULT 'pending',
    error_message TEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP
);
CREATE TABLE IF NOT EXISTS settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP
);
CREATE TABLE IF NOT EXISTS users (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    email TEXT NOT NULL,
    role TEXT NOT NULL,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP
);
CREATE TABLE IF NOT EXISTS agenda (
    id TEXT PRIMARY KEY,
    title TEXT NOT NULL,
    description TEXT,
    start_time DATETIME NOT NULL,
    end_time DATETIME,
    location TEXT,
    type TEXT NOT NULL,
    speaker_name TEXT,
    status TEXT NOT NULL,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP
);
CREATE TABLE IF NOT EXISTS inventaris (
    id TEXT PRIMARY KEY,
    item_code TEXT,
    item_name TEXT NOT NULL,
    category TEXT NOT NULL,
    quantity INTEGER NOT NULL DEFAULT 0,
    condition TEXT NOT NULL,
    location TEXT,
    source TEXT NOT NULL,
    source_details TEXT,
    notes TEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP
);
CREATE TABLE IF NOT EXISTS kas_transactions (
    id TEXT PRIMARY KEY,
    type TEXT NOT NULL,
    category TEXT NOT NULL,
    amount REAL NOT NULL,
    payment_method TEXT,
    notes TEXT,
    donatur_id TEXT,
    donatur_name TEXT,
    tromol_box_id TEXT,
    tromol_box_name TEXT,
    created_by TEXT NOT NULL,
    creator_name TEXT,
    verified_at DATETIME,
    verified_by TEXT,
    verifier_name TEXT,
    status TEXT,
    effective_date DATETIME,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    deleted_at DATETIME
);
CREATE TABLE IF NOT EXISTS muzakki (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    jenis_kelamin TEXT,
    jumlah_tanggungan INTEGER DEFAULT 0,
    phone TEXT,
    alamat TEXT,
    rt TEXT,
    rw TEXT,
    is_active INTEGER DEFAULT 1,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP
);
CREATE TABLE IF NOT EXISTS mustahiq (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    ashnaf TEXT,
    address TEXT,
    description TEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP
);
CREATE TABLE IF NOT EXISTS zakat_receipts (
    id TEXT PRIMARY KEY,
    transaction_no TEXT,
    effective_date DATETIME,
    donatur_name TEXT,
    category TEXT,
    amount REAL,
    notes TEXT,
    status TEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP
);
CREATE TABLE IF NOT EXISTS zakat_distributions (
    id TEXT PRIMARY KEY,
    transaction_no TEXT,
    effective_date DATETIME,
    mustahiq_name TEXT,
    category TEXT,
    amount REAL,
    notes TEXT,
    status TEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP
);
)sql";
}  // namespace

std::vector<Migration> migrations() { return {Migration{1, "initial_setup", kInitialSetup}}; }

namespace {

bool is_damage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Opens the file on its own connection and runs SQLite's quick check. Only a file SQLite itself calls
// damaged counts; a busy lock, a full disk or a folder without rights is not damage and is left to
// the normal open, which reports it.
bool is_damaged(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  Connection conn(raw);  // closes the handle, a failed open's too
  if (rc != SQLITE_OK) return is_damage(rc);
  sqlite3_busy_timeout(raw, 10000);
  auto rows = conn.fetch_all("PRAGMA quick_check");
  if (!rows) return is_damage(sqlite3_errcode(raw));
  if (rows->empty()) return false;
  const auto& values = rows->front().values();
  const auto* first = values.empty() ? nullptr : std::get_if<std::string>(&values.front());
  return first == nullptr || *first != "ok";
}

std::string time_stamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// Moves the damaged file (with its journal files) aside under its name plus a time stamp; nothing is
// deleted, since the offline queue in it may hold writes the server has not seen. Answers the new
// name, or nothing when the file cannot be moved (a folder that cannot be written).
std::optional<std::filesystem::path> move_aside(const std::filesystem::path& file) {
  std::error_code ec;
  const std::string base = file.string() + ".damaged-" + time_stamp();
  std::filesystem::path target = base;
  for (int n = 2; std::filesystem::exists(target, ec); ++n) target = base + "-" + std::to_string(n);
  std::filesystem::rename(file, target, ec);
  if (ec) return std::nullopt;
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    const std::filesystem::path side = file.string() + suffix;
    if (std::filesystem::exists(side, ec)) std::filesystem::rename(side, target.string() + suffix, ec);
  }
  return target;
}

// The cache holds payers' names, addresses and telephone numbers: its folder is 0700 and the file
// 0600 whatever the umask, made so before SQLite opens it. SQLite gives the "-wal" and "-shm" files
// it makes the database file's mode; ones an earlier version left are set to it here.
Result<void> make_private_file(const std::filesystem::path& folder, const std::filesystem::path& file) {
  if (auto made = files::make_private_folder(folder); !made) {
    return error("failed to create folder " + folder.string() + ": " + made.error_text());
  }
  // A file that cannot be opened here is left to SQLite's open, which says why.
  struct stat st {};
  if (const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600); fd >= 0) {
    if (::fstat(fd, &st) == 0 && (st.st_mode & 07777) != 0600) (void)::fchmod(fd, 0600);
    ::close(fd);
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string side = file.string() + suffix;
    if (::lstat(side.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 07777) != 0600) {
      (void)::chmod(side.c_str(), 0600);
    }
  }
  return {};
}

}  // namespace

Result<std::shared_ptr<SqlPool>> open_local_database(const std::filesystem::path& config_dir,
                                                     DatabaseRegistry& registry) {
  const auto file = config_dir / "sorvek.db";
  if (is_damaged(file)) {
    if (auto moved = move_aside(file)) {
      std::fprintf(stderr, "sorvek: the cache database %s was damaged; moved it to %s and started a fresh one\n",
                   file.c_str(), moved->c_str());
    }
  }
  SORVEK_TRY(make_private_file(config_dir, file));
  auto pool = SqlPool::open(file);
  if (!pool) return pool;
  SORVEK_TRY(apply_migrations(**pool, migrations()));
  registry.insert(kDatabaseUrl, *pool);
  return pool;
}

}  // namespace sorvek::db
