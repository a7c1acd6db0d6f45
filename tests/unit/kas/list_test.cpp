// The cash-book list: reply shapes and the records read from them, what a page leaves in the
// cache, and the offline answer from it.
#include "kas_fixture.h"

namespace sorvek::testing {
namespace {

// Runs list_kas_transactions against a fake server and checks both the JSON it answers and the
// rows it leaves in kas_transactions. A test sets the server's reply, calls list(), then compares
// the answered ids, the meta and the table. The entry c1 is in the cache before each KasList test
// and in none of the server replies, so c1 in an answer means the cache was read, whether the
// server was stopped, sent a failing status or sent a body that could not be used. The second
// fixture runs the same command on a host without a database, where that fallback has nothing to
// read.
class KasList : public KasTest {
 protected:
  // The base goes first because cache_entry writes to the database it prepares. c1 gets the
  // default time 2026-01-01 08:00:00, and the ordering tests below choose their own times around
  // it.
  void SetUp() override {
    KasTest::SetUp();
    cache_entry("c1");
  }

  // The params key is sent even when empty, so the command sees an empty query rather than a
  // missing argument.
  Result<json> list(const std::string& params = "") { return call("list_kas_transactions", {{"params", params}}); }
};

// Besides the id, each record holds just type, category, amount and created_by, which is enough
// for a row. A record without one of them is still answered but gets no row, as the NOT NULL case
// below shows.
const std::string kTwo = R"([{"id":"k1","type":"in","category":"infaq","amount":5,"created_by":"u1"},
                              {"id":"k2","type":"out","category":"gaji","amount":7,"created_by":"u1"}])";

struct ShapeCase {
  const char* name;
  int status;
  std::string body;
  // Ids in the order of the reply; a record without an id counts as an empty text.
  std::vector<std::string> answered;
  json meta;
  // Ids sorted by id, as cached_ids reads them, with the seeded c1 among them.
  std::vector<std::string> cached_after;
};

// All cases share one host and one table, so each has to start from the same rows. A wrong kind of
// value in one record rejects the whole reply: with ids "k1" and 7, k1 is neither answered nor
// cached. A broken NOT NULL column costs only that record its row.
TEST_F(KasList, ReplyShapeDecidesTheAnswerAndTheCache) {
  const std::vector<std::string> offline{"c1"};
  // The total is the number of cached rows, here c1 alone.
  const json offline_meta = {{"current_page", 1}, {"last_page", 1}, {"total", 1}};
  // Builds one record as a positional array: "k1" and 20 nulls make 21 values, one more than the
  // twenty fields. Shorter arrays are accepted, as a later test shows.
  std::string twenty_one = R"([["k1")";
  for (int i = 0; i < 20; ++i) twenty_one += ",null";
  twenty_one += "]]";
  // Meta values are judged one by one: 2.0 and "9" fall back to page 1 and the record count 2,
  // while -1 is kept as a whole number. In the 32-bit case 4294967298 would wrap to 2, so the
  // expected 1 proves the default was taken and not a cut value.
  const ShapeCase cases[] = {
      {"data.transactions with meta",
       200,
       R"({"data":{"transactions":{"items":)" + kTwo + R"(,"meta":{"current_page":2,"last_page":3,"total":25}}}})",
       {"k1", "k2"},
       {{"current_page", 2}, {"last_page", 3}, {"total", 25}},
       {"c1", "k1", "k2"}},
      {"data is the array",
       200,
       R"({"data":)" + kTwo + "}",
       {"k1", "k2"},
       {{"current_page", 1}, {"last_page", 1}, {"total", 2}},
       {"c1", "k1", "k2"}},
      {"the reply is the array",
       200,
       kTwo,
       {"k1", "k2"},
       {{"current_page", 1}, {"last_page", 1}, {"total", 2}},
       {"c1", "k1", "k2"}},
      {"meta kinds",
       200,
       R"({"data":{"transactions":{"items":)" + kTwo + R"(,"meta":{"current_page":2.0,"last_page":-1,"total":"9"}}}})",
       {"k1", "k2"},
       {{"current_page", 1}, {"last_page", -1}, {"total", 2}},
       {"c1", "k1", "k2"}},
      {"meta outside 32 bits takes the default",
       200,
       R"({"data":{"transactions":{"items":)" + kTwo +
           R"(,"meta":{"current_page":4294967298,"last_page":-2147483649,"total":4294967296}}}})",
       {"k1", "k2"},
       {{"current_page", 1}, {"last_page", 1}, {"total", 2}},
       {"c1", "k1", "k2"}},
      {"meta under data.meta is not seen",
       200,
       R"({"data":{"transactions":{"items":)" + kTwo + R"(},"meta":{"total":99}}})",
       {"k1", "k2"},
       {{"current_page", 1}, {"last_page", 1}, {"total", 2}},
       {"c1", "k1", "k2"}},
      {"records without id are answered, not cached",
       200,
       R"([{"type":"in","category":"infaq","amount":1,"created_by":"u1"},{"id":""},
           {"id":"k3","type":"in","category":"infaq","amount":1,"created_by":"u1"}])",
       {"", "", "k3"},
       {{"current_page", 1}, {"last_page", 1}, {"total", 3}},
       {"c1", "k3"}},
      {"a record that breaks a NOT NULL column is answered, not cached",
       200,
       R"([{"id":"k1","type":"in","category":"infaq","amount":5,"created_by":"u1"},
           {"id":"k2","type":"in","category":"infaq","created_by":"u1"},
           {"id":"k3","type":"out","category":"gaji","amount":3,"created_by":"u1"}])",
       {"k1", "k2", "k3"},
       {{"current_page", 1}, {"last_page", 1}, {"total", 3}},
       {"c1", "k1", "k3"}},
      {"meta but no items", 200, R"({"data":{"transactions":{"meta":{"total":3}}}})", offline, offline_meta, offline},
      {"data null", 200, R"({"data":null})", offline, offline_meta, offline},
      {"an id sent as a number", 200, R"([{"id":"k1"},{"id":7}])", offline, offline_meta, offline},
      {"an amount sent as text", 200, R"([{"id":"k1","amount":"5000"}])", offline, offline_meta, offline},
      {"a nested name that is null", 200, R"([{"id":"k1","donatur":{"id":"d","name":null}}])", offline, offline_meta,
       offline},
      {"an array of 21 values", 200, twenty_one, offline, offline_meta, offline},
      {"not json", 200, "<html>ok</html>", offline, offline_meta, offline},
      {"401", 401, kTwo, offline, offline_meta, offline},
      {"500", 500, kTwo, offline, offline_meta, offline},
  };
  sign_in("tok-1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes what the previous case cached, so cached_after shows the work of this reply alone.
    exec("DELETE FROM kas_transactions WHERE id != 'c1'");
    server->on("GET", "/api/kas", FakeReply{c.status, c.body});
    auto r = list();
    // Failing statuses and unreadable bodies must also succeed here, since the cache answers for
    // them.
    ASSERT_TRUE(r.ok()) << r.error_text();
    EXPECT_EQ(ids_of(r->at("data")), c.answered);
    EXPECT_EQ(r->at("meta"), c.meta);
    EXPECT_EQ(r->size(), 2u);
    EXPECT_EQ(cached_ids(), c.cached_after);
  }
  // A 401 of a list is only a reason to answer from the cache: the session stays.
  EXPECT_TRUE(read_secure_bin().contains("auth_token"));
}

TEST_F(KasList, AnEntryIsAnsweredWithItsTwentyFieldsAndCachedInEveryColumn) {
  // The entry's extra key and its tromol_box in array form go in; the answer must drop the first
  // and turn the second into an object with id and name.
  server->on("GET", "/api/kas", FakeReply{200, json::array({kEntry}).dump()});
  auto r = list();
  ASSERT_TRUE(r.ok()) << r.error_text();
  ASSERT_EQ(r->at("data").size(), 1u);
  EXPECT_EQ(r->at("data")[0], kEntryAnswer);
  // JSON equality treats 150000 and 150000.0 as the same number, so only the text shows that the
  // amount leaves as a decimal.
  EXPECT_NE(r->dump().find(R"("amount":150000.0)"), std::string::npos) << r->dump();
  EXPECT_EQ(cached_row("k1"), std::vector<std::string>{kEntryRow});
}

TEST_F(KasList, RecordsReadFromShortArraysAndEmptyObjects) {
  // Written as raw text because a json value cannot hold the key id twice. The array fills fields
  // by position, id first and type second, and the rest become null.
  server->on("GET", "/api/kas", FakeReply{200, R"([["a1","in"],{},{"id":"x","id":"b2","donatur":{},"amount":null}])"});
  auto r = list();
  ASSERT_TRUE(r.ok()) << r.error_text();
  const json& data = r->at("data");
  ASSERT_EQ(data.size(), 3u);
  EXPECT_EQ(data[0]["id"], "a1");
  EXPECT_EQ(data[0]["type"], "in");
  EXPECT_TRUE(data[0]["category"].is_null());
  // An empty object still gives all twenty keys, with an empty text for id and null for the
  // others.
  EXPECT_EQ(data[1].size(), 20u);
  EXPECT_EQ(data[1]["id"], "");
  for (const auto& [key, value] : data[1].items()) {
    if (key != "id") {
      EXPECT_TRUE(value.is_null()) << key;
    }
  }
  // The later of a repeated key counts; an empty nested object is a reference of empty texts.
  EXPECT_EQ(data[2]["id"], "b2");
  EXPECT_EQ(data[2]["donatur"], (json{{"id", ""}, {"name", ""}}));
  EXPECT_TRUE(data[2]["amount"].is_null());
}

TEST_F(KasList, ParamsGoToTheServerUnchangedAndTheCacheIgnoresThem) {
  sign_in("tok-9");
  server->on("GET", "/api/kas", FakeReply{503, ""});
  auto r = list("type=in&category=infaq&search=Jumat%20ini&sort=terlama&page=2");
  ASSERT_TRUE(r.ok()) << r.error_text();
  // c1 has no notes to match the search and there is no second page, yet it is answered: the
  // offline list applies none of the params.
  EXPECT_EQ(ids_of(r->at("data")), std::vector<std::string>{"c1"});
  auto sent = server->requests_to("/api/kas");
  ASSERT_EQ(sent.size(), 1u);
  // The %20 must arrive as it was given; encoding it again would make it %2520.
  EXPECT_EQ(sent[0].target, "/api/kas?type=in&category=infaq&search=Jumat%20ini&sort=terlama&page=2");
  EXPECT_EQ(sent[0].method, "GET");
  EXPECT_EQ(sent[0].header("authorization"), "Bearer tok-9");
}

TEST_F(KasList, OfflineTheCacheAnswersNewestFirstWithoutDeletedRows) {
  cache_entry("old", "2025-12-01 08:00:00");
  cache_entry("new", "2026-02-01 08:00:00");
  cache_entry("none", "NULL");
  // The newest row of all, so it would come first if deleted rows were not left out.
  cache_entry("gone", "2026-03-01 08:00:00", "2026-03-02 09:00:00");
  // Sets up the mixed references: an id without a name, a name without an id, and both together.
  exec(
      "UPDATE kas_transactions SET donatur_id = 'd1', tromol_box_name = 'Kotak Teras', "
      "creator_name = 'Siti', verified_by = 'u2' WHERE id = 'new'");
  server->stop();
  auto r = list("page=3");
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(ids_of(r->at("data")), (std::vector<std::string>{"new", "c1", "old", "none"}));
  // Page 3 was asked for, but the cache answers as one page with all four live rows.
  EXPECT_EQ(r->at("meta"), (json{{"current_page", 1}, {"last_page", 1}, {"total", 4}}));
  const json& e = r->at("data")[0];
  EXPECT_EQ(e.size(), 20u);
  EXPECT_EQ(e["amount"], 1000.0);
  // A reference is rebuilt only from a name; a missing id column gives the empty id.
  EXPECT_EQ(e["donatur_id"], "d1");
  EXPECT_TRUE(e["donatur"].is_null());
  EXPECT_EQ(e["tromol_box"], (json{{"id", ""}, {"name", "Kotak Teras"}}));
  EXPECT_EQ(e["user"], (json{{"id", "u1"}, {"name", "Siti"}}));
  EXPECT_EQ(e["verified_by"], "u2");
  EXPECT_TRUE(e["verifier"].is_null());

  // A row cached with a value of the wrong kind is left out rather than failing the list.
  exec("UPDATE kas_transactions SET amount = 'banyak' WHERE id = 'old'");
  // The table is read afresh on each offline list, so the changed row shows without a restart.
  r = list();
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(ids_of(r->at("data")), (std::vector<std::string>{"new", "c1", "none"}));
}

TEST_F(KasList, AServerPageBringsADeletedEntryBack) {
  // The cached row is marked deleted and has an older created_at. The server's copy has deleted_at
  // null and must replace the whole row, not just fill its gaps.
  cache_entry("k1", "2026-01-01 08:00:00", "2026-01-02 08:00:00");
  server->on("GET", "/api/kas", FakeReply{200, json::array({kEntry}).dump()});
  ASSERT_TRUE(list().ok());
  EXPECT_EQ(cached_row("k1"), std::vector<std::string>{kEntryRow});
  server->stop();
  auto r = list();
  ASSERT_TRUE(r.ok());
  // k1 now leads because its created_at became 2026-03-01, later than that of c1.
  EXPECT_EQ(ids_of(r->at("data")), (std::vector<std::string>{"k1", "c1"}));
}

TEST_F(KasList, AnEmptyCacheAnswersAnEmptyPage) {
  exec("DELETE FROM kas_transactions");
  server->stop();
  auto r = list();
  ASSERT_TRUE(r.ok()) << r.error_text();
  // Compared as text to pin an empty array rather than null, and last_page 1 even with a total of
  // 0.
  EXPECT_EQ(r->dump(), R"({"data":[],"meta":{"current_page":1,"last_page":1,"total":0}})");
}

// Derives from KasTest and not KasList, whose SetUp inserts c1 and so needs a database.
// defer_start is set before the base SetUp so that the host is started here, by start_host(false).
class KasListWithoutDatabase : public KasTest {
 protected:
  void SetUp() override {
    defer_start = true;
    KasTest::SetUp();
    start_host(false);
  }
};

TEST_F(KasListWithoutDatabase, AServerPageIsAnsweredAndAFailureSaysDatabaseNotFound) {
  server->on("GET", "/api/kas", FakeReply{200, kTwo});
  auto good = call("list_kas_transactions", {{"params", ""}});
  ASSERT_TRUE(good.ok()) << good.error_text();
  EXPECT_EQ(ids_of(good->at("data")), (std::vector<std::string>{"k1", "k2"}));
  // With no cache to fall back on, the error is about the database and does not mention the 500.
  server->on("GET", "/api/kas", FakeReply{500, ""});
  EXPECT_EQ(call("list_kas_transactions", {{"params", ""}}).error_text(), "Database not found");
}

}  // namespace
}  // namespace sorvek::testing
