/*
 * Checks what the program keeps on disk, and the readers that turn server JSON into list pages.
 * The StorageTest cases use the host started by the fixture: SQL goes through pool(), JSON stores
 * come from host->app().kv(), and the resulting files are looked up under the directories in
 * paths. The ListShapes cases need no host and hand literal JSON to the readers, comparing error
 * texts word for word.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "db/schema.h"
#include "ground/kv_store.h"
#include "road/list_shapes.h"
#include "support/host_fixture.h"

namespace sorvek::testing {
namespace {

class StorageTest : public HostTest {};

TEST_F(StorageTest, FirstStartCreatesTheDatabaseWithItsTables) {
  EXPECT_TRUE(std::filesystem::exists(paths.config_dir / "sorvek.db"));
  // SQLite's own tables and the migration record are filtered out. A table added to the schema
  // must also go into the literal list below, in name order.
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
  // The first host has to be gone before the next one opens the same files. A single _migrations
  // row after two starts shows that the second applied nothing.
  host.reset();
  start_host();
  EXPECT_EQ(std::get<std::int64_t>(pool().fetch_scalar("SELECT COUNT(*) FROM _migrations").value()), 1);
  EXPECT_EQ(std::get<std::int64_t>(pool().fetch_scalar("SELECT COUNT(*) FROM muzakki").value()), 1);
}

TEST_F(StorageTest, ReplacedRowsGetAFreshTimestampAndNotNullIsEnforced) {
  ASSERT_TRUE(pool()
                  .execute("INSERT OR REPLACE INTO users (id, name, email, role) VALUES (?1, ?2, ?3, ?4)",
                           {std::string("u1"), std::string("A"), std::string("a@x"), std::string("r")})
                  .ok());
  // updated_at is not among the inserted columns, so the database itself must supply it; a text
  // such as 2024-07-01 08:30:00 has 19 characters.
  auto ts = pool().fetch_scalar("SELECT updated_at FROM users WHERE id = 'u1'").value();
  EXPECT_EQ(std::get<std::string>(ts).size(), 19u);  // "%Y-%m-%d %H:%M:%S"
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
      // Sleeping inside the transaction keeps it open for another 100 ms, so that the reads below
      // overlap with uncommitted work.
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
  // An error returned from the callback makes transaction() undo the earlier insert too: row 'a'
  // went in, row 'b' breaks NOT NULL, and the count is 0, not 1.
  auto r = pool().transaction([](db::Connection& c) -> Result<void> {
    auto ok = c.execute("INSERT INTO muzakki (id, name) VALUES ('a', 'A')");
    if (!ok) return ok.error();
    auto bad = c.execute("INSERT INTO muzakki (id, name) VALUES ('b', NULL)");
    if (!bad) return bad.error();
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
  // Compares addresses: both lookups must give the same pool object, not equal copies.
  EXPECT_EQ(a->get(), b->get());
  db::DatabaseRegistry empty;
  EXPECT_EQ(db::get_db_pool(&empty).error_text(), "Database not found");
}

TEST_F(StorageTest, KeyValueStoresAreSharedAndSavedAtomically) {
  auto a = host->app().kv().open("prefs.json");
  auto b = host->app().kv().open("prefs.json");
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a->get(), b->get());
  (*a)->set("k", json{{"v", 1}});
  // Set through one handle and read through the other before any save, so both share one store in
  // memory.
  EXPECT_EQ((*b)->get("k"), json({{"v", 1}}));
  ASSERT_TRUE((*a)->save().ok());
  std::ifstream in(paths.data_dir / "prefs.json");
  json saved = json::parse(in);
  EXPECT_EQ(saved, json({{"k", {{"v", 1}}}}));
  for (const auto& e : std::filesystem::directory_iterator(paths.data_dir)) {
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos);
  }
  EXPECT_FALSE(host->app().kv().open("../escape").ok());
}

TEST_F(StorageTest, ChangesAreSavedAutomaticallySoonAfterTheLastOne) {
  auto store = host->app().kv().open("auto.json").value();
  store->set("a", 1);
  store->set("b", 2);
  const auto file = paths.data_dir / "auto.json";
  // No save() is called here. The wait lasts at most 200 x 10 ms, about 2 s, and ends once the
  // file exists; it is parsed at once, so it must appear complete, with both values.
  for (int i = 0; i < 200 && !std::filesystem::exists(file); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(file);
  ASSERT_TRUE(in.good());
  EXPECT_EQ(json::parse(in), json({{"a", 1}, {"b", 2}}));
}

TEST_F(StorageTest, AnUnreadableStoreFileStartsEmpty) {
  std::filesystem::create_directories(paths.data_dir);
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // store opens.
  std::ofstream(paths.data_dir / "broken.json") << "{not json";
  auto store = host->app().kv().open("broken.json");
  ASSERT_TRUE(store.ok());
  EXPECT_FALSE((*store)->get("x").has_value());
}

struct MetaCase {
  json value;
  bool ok;
  std::string error;
};

TEST(ListShapes, PageMetaReading) {
  // A page meta may be an object or an array in field order, and an extra key such as per_page
  // does no harm. The numbers must be 32-bit integers: 1.0 is refused though it is whole, and
  // 3000000000 is past 2147483647.
  const std::vector<MetaCase> cases = {
      {json{{"current_page", 2}, {"last_page", 3}, {"total", 30}, {"per_page", 10}}, true, ""},
      {json::array({1, 1, 0}), true, ""},
      {json{{"current_page", 1.0}, {"last_page", 1}, {"total", 1}}, false,
       "invalid type: floating point `1.0`, expected i32"},
      {json{{"current_page", 1}, {"last_page", 1}, {"total", 3000000000LL}}, false,
       "invalid value: integer `3000000000`, expected i32"},
      {json{{"current_page", 1}, {"total", 1}}, false, "missing field `last_page`"},
      {json{{"current_page", "1"}, {"last_page", 1}, {"total", 1}}, false, "invalid type: string \"1\", expected i32"},
      {json::array({1, 1}), false, "invalid length 2, expected struct AgendaMeta with 3 elements"},
  };
  for (const auto& c : cases) {
    auto r = read_page_meta(c.value, "struct AgendaMeta");
    EXPECT_EQ(r.ok(), c.ok) << c.value.dump();
    if (!c.ok) {
      EXPECT_EQ(r.error_text(), c.error);
    }
  }
}

TEST(ListShapes, ItemsResponsesAndPairs) {
  auto pass = [](const json& v) -> Result<json> { return v; };
  auto r = read_items_response(json{{"items", json::array({1})}}, "struct InventarisResponse", "struct InventarisMeta",
                               pass);
  EXPECT_EQ(r.error_text(), "missing field `meta`");
  r = read_items_response(json::array({json::array()}), "struct AgendaResponse", "struct AgendaMeta", pass);
  EXPECT_EQ(r.error_text(), "invalid length 1, expected struct AgendaResponse with 2 elements");
  r = read_items_response(json{{"items", json::array({1, 2})}, {"meta", json::array({1, 2, 3})}},
                          "struct AgendaResponse", "struct AgendaMeta", pass);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->items.size(), 2u);
  // The two forms may be mixed: the response is an object, while its meta is an array that fills
  // PageMeta by position.
  EXPECT_EQ(r->meta, (PageMeta{1, 2, 3}));

  // A part that is left out becomes empty text, but one that is present must be text: the number 7
  // and null are refused, and so is a third array element.
  EXPECT_EQ(read_ref_pair(json{{"id", "7"}}, "struct UserInfo").value(), (RefPair{"7", ""}));
  EXPECT_EQ(read_ref_pair(json::array({"7"}), "struct UserInfo").value(), (RefPair{"7", ""}));
  EXPECT_EQ(read_ref_pair(json::array(), "struct UserInfo").value(), (RefPair{"", ""}));
  EXPECT_FALSE(read_ref_pair(json{{"id", 7}}, "struct UserInfo").ok());
  EXPECT_FALSE(read_ref_pair(json{{"id", "7"}, {"name", nullptr}}, "struct UserInfo").ok());
  EXPECT_FALSE(read_ref_pair(json::array({"1", "2", "3"}), "struct UserInfo").ok());
  // dump() writes object keys in alphabetical order, which the literal relies on; an empty cached
  // list counts as page 1 of 1.
  EXPECT_EQ(paged_list(json::array(), cached_meta(0)).dump(),
            R"({"data":[],"meta":{"current_page":1,"last_page":1,"total":0}})");
}

}  // namespace
}  // namespace sorvek::testing
