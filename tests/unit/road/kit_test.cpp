// The feature kit on its own: field tables of strict records and nested pairs, the shapes the zakat
// lists do not use ({items, meta}, bare arrays), and a change with a suffix and a cache step. The
// commands are made into a registry of the test's own and run on a real host.
#include <gtest/gtest.h>

#include "road/collection.h"
#include "road/feature_road.h"
#include "road/record_table.h"
#include "support/host_fixture.h"

namespace sorvek::testing {
namespace {

using road::i32;
using road::opt_text;
using road::text;

// The table is built on the first call and lives until the program ends. That matters because the
// collections registered below take its address rather than a copy.
const road::RecordTable& item_record() {
  static const road::RecordTable table(
      "struct Item", {text("id").required(), text("name").required(), i32("quantity").required(), opt_text("notes"),
                      text("created_at").required().datetime()});
  return table;
}

// The pair `donatur` is described by two columns: its name goes to `donatur_name`, and its id is
// taken from `donatur_id`, which is also a plain field of the record.
const road::RecordTable& gift_record() {
  static const road::RecordTable table(
      "struct Gift",
      {text("id"), opt_text("donatur_id"), road::ref("donatur", "struct DonaturInfo", "donatur_name", "donatur_id")},
      road::kShortArrayOk);
  return table;
}

TEST(RecordTable, StrictRecordsNeedEveryRequiredFieldAndExactArrays) {
  struct Case {
    const char* input;
    const char* failure;  // empty: accepted
  };
  // The array form is read by position, so a null `notes` must still hold the fourth place: five
  // elements pass, while four or six fail. In the object form only `notes` may be left out. `5.0`
  // is refused for `quantity` although its value is whole.
  const Case cases[] = {
      {R"({"id":"i","name":"n","quantity":5,"created_at":"2024"})", ""},
      {R"(["i","n",5,null,"2024"])", ""},
      {R"(["i","n",5,null])", "invalid length 4, expected struct Item with 5 elements"},
      {R"(["i","n",5,null,"2024","x"])", "fewer elements in array"},
      {R"({"id":"i","name":"n","created_at":"2024"})", "missing field `quantity`"},
      {R"({"id":"i","name":"n","quantity":5.0,"created_at":"2024"})", "i32"},
      {R"({"id":"i","name":"n","quantity":5,"notes":3,"created_at":"2024"})", "expected a string"},
  };
  for (const auto& c : cases) {
    auto r = item_record().read(json::parse(c.input));
    // An accepted record has five members even when the input named four: the first case leaves
    // out `notes`, and it is still there as null.
    if (*c.failure == '\0') {
      ASSERT_TRUE(r.ok()) << c.input << ": " << r.error_text();
      EXPECT_EQ(r->size(), 5u);
      EXPECT_TRUE(r->at("notes").is_null());
    } else {
      ASSERT_FALSE(r.ok()) << c.input;
      // The expected text is looked for inside the error, so a case may give just the telling
      // part, such as `i32`.
      EXPECT_NE(r.error_text().find(c.failure), std::string::npos) << r.error_text();
    }
  }
}

TEST(RecordTable, StatementsListTheCachedColumnsOnce) {
  // `donatur_id` is named both by its own field and by the pair, yet it gets one column and one
  // placeholder. The pair itself adds just `donatur_name`, which makes three columns in field
  // order.
  EXPECT_EQ(road::insert_or_replace_sql("gifts", gift_record()),
            "INSERT OR REPLACE INTO gifts (id, donatur_id, donatur_name) VALUES ($1, $2, $3)");
  EXPECT_EQ(road::select_sql("inventaris", item_record(), "ORDER BY created_at DESC"),
            "SELECT id, name, quantity, notes, created_at FROM inventaris ORDER BY created_at DESC");
}

class KitTest : public HostTest {
 protected:
  // The base set-up goes first, since the tables are created through the fixture's pool. Their
  // columns must match the names the record tables put into the statements.
  void SetUp() override {
    HostTest::SetUp();
    ASSERT_TRUE(pool().execute("CREATE TABLE gifts (id TEXT PRIMARY KEY, donatur_id TEXT, donatur_name TEXT)").ok());
    // `created_at` is declared DATETIME and not TEXT, so the offline list also covers reading that
    // column type back as a string.
    ASSERT_TRUE(pool()
                    .execute("CREATE TABLE items (id TEXT PRIMARY KEY, name TEXT, quantity INTEGER, notes TEXT, "
                             "created_at DATETIME)")
                    .ok());
  }

  // Turns the callback style of the registry into a plain call: it blocks until the reply is in,
  // and gives an error result for an unknown name or after ten seconds without a reply.
  Result<json> run(const std::string& name, json args = json::object()) {
    std::mutex m;
    std::condition_variable cv;
    std::optional<Result<json>> out;
    const bool known = commands.handle(host->app(), name, std::move(args), [&](Result<json> r) {
      std::lock_guard lock(m);
      out.emplace(std::move(r));
      cv.notify_all();
    });
    if (!known) return error("unknown command " + name);
    // The lock is taken after `handle` has returned, because the callback locks the same mutex and
    // may run before that. The predicate then sees a reply that is already there, so an early
    // notification is not missed.
    std::unique_lock lock(m);
    cv.wait_for(lock, std::chrono::seconds(10), [&] { return out.has_value(); });
    if (!out) return error("timed out");
    return std::move(*out);
  }

  // gtest builds a new fixture for each test, so the registry starts afresh and two tests can both
  // add a collection under `/items`.
  CommandRegistry commands;
};

TEST_F(KitTest, NestedPairsKeepTheirNameInAColumnAndComeBackWithTheFlatId) {
  road::add_collection(commands, {.path = "/gifts",
                                  .record = &gift_record(),
                                  .shape = road::paged_shape("gifts"),
                                  .insert_sql = road::insert_or_replace_sql("gifts", gift_record()),
                                  .select_sql = road::select_sql("gifts", gift_record(), "ORDER BY id"),
                                  .list_command = "list_gifts"});
  // Three forms of the pair: `g1` has a flat `d1` that differs from the pair's own `x`, `g2` has a
  // null pair, and `g3` has a one-element array and no flat id.
  server->on("GET", "/api/gifts",
             FakeReply{200, R"({"data":[{"id":"g1","donatur_id":"d1","donatur":{"id":"x","name":"Ahmad"}},
                                        {"id":"g2","donatur":null},{"id":"g3","donatur":["d3"]}]})"});
  auto online = run("list_gifts", {{"params", ""}});
  ASSERT_TRUE(online.ok()) << online.error_text();
  // Online the pair keeps the id the server nested in it, here `x`, and the short array `["d3"]`
  // is filled up with an empty name.
  EXPECT_EQ(online->at("data")[0].at("donatur"), json({{"id", "x"}, {"name", "Ahmad"}}));
  EXPECT_EQ(online->at("data")[2].at("donatur"), json({{"id", "d3"}, {"name", ""}}));

  // The 500 makes the same command answer from the rows that the first call stored.
  server->on("GET", "/api/gifts", FakeReply{500, "{}"});
  auto offline = run("list_gifts", {{"params", ""}});
  ASSERT_TRUE(offline.ok()) << offline.error_text();
  const json& rows = offline->at("data");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].at("donatur"), json({{"id", "d1"}, {"name", "Ahmad"}})) << "the id comes from its column";
  EXPECT_TRUE(rows[1].at("donatur").is_null());
  // The pair's own id has no column. `g3` came without `donatur_id`, so `d3` is lost and the id
  // reads back empty. Its empty name was stored as text, which keeps it apart from `g2`, whose
  // null name gives a null pair.
  EXPECT_EQ(rows[2].at("donatur"), json({{"id", ""}, {"name", ""}}));

  server->on("GET", "/api/gifts", FakeReply{200, R"({"data":[{"id":"g4","donatur":{"name":null}}]})"});
  auto unreadable = run("list_gifts", {{"params", ""}});
  ASSERT_TRUE(unreadable.ok());
  // Still the three earlier rows: `g4` was neither answered nor added to the cache.
  EXPECT_EQ(unreadable->at("data").size(), 3u) << "a null name fails the pair, so the cache answers";
}

TEST_F(KitTest, ItemsListsAnswerTheirShapeOnlineAndOffline) {
  // No finished statements are given here, unlike for the gifts: the table's name and the order
  // are enough to cache, list and delete.
  road::add_collection(commands, {.path = "/items",
                                  .record = &item_record(),
                                  .shape = road::items_shape("struct ItemsResponse", "struct ItemsMeta"),
                                  .table = "items",
                                  .list_order = "ORDER BY id",
                                  .list_command = "list_items",
                                  .delete_command = "delete_item",
                                  .delete_failure = "Gagal menghapus item"});
  const json item = {{"id", "i1"}, {"name", "Karpet"}, {"quantity", 2}, {"notes", nullptr}, {"created_at", "2024"}};
  const json meta = {{"current_page", 2}, {"last_page", 3}, {"total", 21}};
  // The braces around `item` make a JSON array of one element. The reply wraps the list in `data`,
  // and the command answers without that wrapper.
  server->on("GET", "/api/items", FakeReply{200, json{{"data", {{"items", {item}}, {"meta", meta}}}}.dump()});
  auto online = run("list_items", {{"params", "page=2"}});
  ASSERT_TRUE(online.ok()) << online.error_text();
  EXPECT_EQ(*online, json({{"items", {item}}, {"meta", meta}}));
  // The `params` text becomes the query string as it stands: `page=2` gives `/api/items?page=2`.
  EXPECT_EQ(server->requests_to("/api/items").back().target, "/api/items?page=2");

  // A meta that is not whole refuses the page: the cache answers, DATETIME text read back as text.
  server->on("GET", "/api/items", FakeReply{200, json{{"items", {item}}, {"meta", {{"total", 1}}}}.dump()});
  auto offline = run("list_items", {{"params", ""}});
  ASSERT_TRUE(offline.ok()) << offline.error_text();
  // The offline meta is made from the cached rows and not remembered: one row gives page 1 of 1
  // and a total of 1, where the server had said page 2 of 3 and 21.
  EXPECT_EQ(*offline, json({{"items", {item}}, {"meta", {{"current_page", 1}, {"last_page", 1}, {"total", 1}}}}));

  // The statements came from the table's name: a confirmed delete takes the row out as well.
  server->on("DELETE", "/api/items/i1", FakeReply{200, "{}"});
  ASSERT_TRUE(run("delete_item", {{"id", "i1"}}).ok());
  // The GET route still gives the incomplete meta, so this list comes from the cache too and shows
  // whether the row is gone. Without an `offline_empty_text`, an empty cache is a valid empty
  // list.
  auto emptied = run("list_items", {{"params", ""}});
  ASSERT_TRUE(emptied.ok()) << emptied.error_text();
  EXPECT_EQ(emptied->at("items"), json::array());
}

TEST_F(KitTest, AnEmptyCacheCanFailWithTheFeaturesText) {
  road::add_collection(commands, {.path = "/items",
                                  .record = &item_record(),
                                  .shape = road::array_shape(),
                                  .select_sql = road::select_sql("items", item_record(), ""),
                                  .list_takes_params = false,
                                  .offline_empty_text = "Gagal memuat (Offline & No Cache)",
                                  .list_command = "list_all_items"});
  // Nothing was listed before the stop, so the cache has no rows. With `offline_empty_text` set,
  // that becomes an error with this text instead of an empty array.
  server->stop();
  auto r = run("list_all_items");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error_text(), "Gagal memuat (Offline & No Cache)");
}

TEST_F(KitTest, AChangeSendsItsIdSegmentAndSuffixAndRunsItsCacheStepAfterA2xx) {
  std::vector<std::string> seen;
  road::add_change(commands, {.command = "verify_item",
                              .method = net::Method::Put,
                              .path = "/items",
                              .takes_id = true,
                              .suffix = "/verify",
                              .empty_id_text = "ID item tidak boleh kosong",
                              .failure = "Gagal verifikasi item",
                              .after = [&seen](const road::ChangeDone& done) {
                                seen.push_back(done.id + " " + done.reply.dump());
                              }});
  // Answers the requests that have no route of their own; the route added further down for `x`
  // takes precedence over it.
  server->otherwise(FakeReply{200, R"({"ok":true})"});
  auto ok = run("verify_item", {{"id", "a/b"}});
  ASSERT_TRUE(ok.ok()) << ok.error_text();
  EXPECT_EQ(*ok, json({{"ok", true}}));
  // The id is encoded as one path segment, so the slash in `a/b` becomes `%2F` and does not split
  // the path. The cache step gets the id unencoded.
  EXPECT_EQ(server->requests().back().target, "/api/items/a%2Fb/verify");
  EXPECT_EQ(seen, std::vector<std::string>{R"(a/b {"ok":true})"});

  server->on("PUT", "/api/items/x/verify", FakeReply{422, R"({"message":"no"})"});
  auto refused = run("verify_item", {{"id", "x"}});
  EXPECT_EQ(refused.error_text(), R"(Gagal verifikasi item (422 Unprocessable Entity): {"message":"no"})");
  EXPECT_EQ(run("verify_item", {{"id", ""}}).error_text(), "ID item tidak boleh kosong");
  // Neither the 422 nor the empty id ran the cache step, so the count stays at the one entry from
  // the successful change.
  EXPECT_EQ(seen.size(), 1u);
}

}  // namespace
}  // namespace sorvek::testing
