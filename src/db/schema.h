// The local cache database "sqlite:sorvek.db": its one migration and how the SQL service opens it.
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
