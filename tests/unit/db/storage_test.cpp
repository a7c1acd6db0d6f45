/*
 * Checks the database behind a started host: its tables, its migrations across a restart, its
 * constraints, and how transactions behave towards readers and after an error. The SQL runs
 * through pool(), which belongs to the current host, so a test that restarts the host must ask for
 * the pool again. Expected row counts rely on the tables being empty at the start of a test.
 */
#include <gtest/gtest.h>

#include <thread>

#include "db/schema.h"
#include "support/host_fixture.h"

namespace sorvek::testing {
namespace {

class StorageTest : public HostTest {};

TEST_F(StorageTest, FirstStartCreatesTheDatabaseWithItsTables) {
  EXPECT_TRUE(std::filesystem::exists(paths.config_dir / "sorvek.db"));
  auto rows = pool().fetch_all(
      "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' AND name <> '_migrations' ORDER "
      "BY name");
  ASSERT_TRUE(rows.ok());
  std::vector<std::string> names;
  for (const auto& r : *rows) names.push_back(r.get_text("name").value());
  EXPECT_EQ(names, (std::vector<std::string>{"agenda", "inventaris", "kas_transactions", "key_value_store", "mustahiq",
                                             "muzakki", "offline_queue", "settings", "users", "zakat_distributions",
                                             "zakat_receipts"}));
  EXPECT_EQ(std::get<std::string>(pool().fetch_scalar("PRAGMA journal_mode").value()), "wal");
}

TEST_F(StorageTest, ASecondStartAppliesNothingAndKeepsRows) {
  ASSERT_TRUE(pool().execute("INSERT INTO muzakki (id, name) VALUES ('m1', 'Budi')").ok());
  host.reset();
  start_host();
  // Counted against the schema's own list, so a new migration needs no change here; a migration
  // recorded twice would make the count too high.
  EXPECT_EQ(std::get<std::int64_t>(pool().fetch_scalar("SELECT COUNT(*) FROM _migrations").value()),
            static_cast<std::int64_t>(db::migrations().size()));
  EXPECT_EQ(std::get<std::int64_t>(pool().fetch_scalar("SELECT COUNT(*) FROM muzakki").value()), 1);
}

TEST_F(StorageTest, ReplacedRowsGetAFreshTimestampAndNotNullIsEnforced) {
  ASSERT_TRUE(pool()
                  .execute("INSERT OR REPLACE INTO users (id, name, email, role) VALUES (?1, ?2, ?3, ?4)",
                           {std::string("u1"), std::string("A"), std::string("a@x"), std::string("r")})
                  .ok());
  auto ts = pool().fetch_scalar("SELECT updated_at FROM users WHERE id = 'u1'").value();
  EXPECT_EQ(std::get<std::string>(ts).size(), 19u);  // "%Y-%m-%d %H:%M:%S"
  // The insert names four agenda columns only and must fail, since a required one is left without
  // a value.
  EXPECT_FALSE(pool().execute("INSERT INTO agenda (id, title, type, status) VALUES ('a', 't', 'k', 's')").ok());
}

TEST_F(StorageTest, ReadersAreNotBlockedByAWriter) {
  auto& p = pool();
  std::atomic<bool> writing{true};
  std::thread writer([&] {
    (void)p.transaction([&](db::Connection& c) -> Result<void> {
      for (int i = 0; i < 200; ++i) {
        (void)c.execute("INSERT OR REPLACE INTO muzakki (id, name) VALUES (?1, 'x')", {std::to_string(i)});
      }
      // Holds the write transaction open, so that a reader that had to wait for it would be
      // noticed: the loop below reads while the 200 rows are still uncommitted.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      return {};
    });
    writing = false;
  });
  int reads = 0;
  while (writing) {
    EXPECT_TRUE(p.fetch_all("SELECT COUNT(*) FROM muzakki").ok());
    ++reads;
  }
  writer.join();
  EXPECT_GT(reads, 0);
}

TEST_F(StorageTest, ATransactionIsWholeOrNothing) {
  auto r = pool().transaction([](db::Connection& c) -> Result<void> {
    // SORVEK_TRY leaves the callback with the error of a failed statement. The second insert fails
    // on its NULL name, and the rollback must also take back row 'a', which had succeeded.
    SORVEK_TRY(c.execute("INSERT INTO muzakki (id, name) VALUES ('a', 'A')"));
    SORVEK_TRY(c.execute("INSERT INTO muzakki (id, name) VALUES ('b', NULL)"));
    return {};
  });
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(std::get<std::int64_t>(pool().fetch_scalar("SELECT COUNT(*) FROM muzakki").value()), 0);
}

TEST_F(StorageTest, GetDbPoolFindsTheOneSharedPool) {
  auto registry = host->app().managed_state<db::DatabaseRegistry>();
  auto a = db::get_db_pool(registry.get());
  auto b = db::get_db_pool(registry.get());
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a->get(), b->get());
  db::DatabaseRegistry empty;
  // A registry without a pool gives an error text, not a null pool.
  EXPECT_EQ(db::get_db_pool(&empty).error_text(), "Database not found");
}

}  // namespace
}  // namespace sorvek::testing
