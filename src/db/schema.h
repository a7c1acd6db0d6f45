// The local cache database "sqlite:sorvek.db": its one migration and how the SQL service opens it.
//
// The file is $XDG_CONFIG_HOME/com.sorvek.desktop/sorvek.db, 0600 (and so its "-wal" and "-shm"
// files) in a 0700 folder whatever the umask: it holds payers' names and addresses. At start
// (open_local_database) a file that SQLite cannot open as a database or whose PRAGMA quick_check is
// not "ok" is moved aside beside itself as "sorvek.db.damaged-YYYYMMDD-HHMMSS" (UTC; with its
// "-wal"/"-shm" files; never deleted, its offline queue may hold unsent writes), one line on
// standard error names the new place, and the migrations make a fresh cache. Only SQLite's own "not
// a database"/"malformed" count: a busy lock, a full disk or a folder that cannot be written is left
// to the normal open and fails start-up.
//
// The table offline_queue is made here and read by the replay loop (events/events.h); nothing
// writes it.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "db/sql.h"

namespace sorvek::db {

std::vector<Migration> migrations();

// Resolves "sqlite:sorvek.db" in the configuration folder (created when missing), opens the pool,
// applies the migrations and enters the pool into the registry.
Result<std::shared_ptr<SqlPool>> open_local_database(const std::filesystem::path& config_dir,
                                                     DatabaseRegistry& registry);

}  // namespace sorvek::db
