// The receipt and distribution lists: reply shapes, the background cache writer, and the offline
// read with its order and voided entries.
#include "zakat_fixture.h"

namespace sorvek::testing {
namespace {

// Every test starts with one cached receipt, c1. An answer holding only c1 therefore came from the
// local table, and c1 next to server ids shows that caching a page adds to the table without
// clearing it.
class ZakatBooks : public ZakatTest {
 protected:
  void SetUp() override {
    ZakatTest::SetUp();
    exec(
        "INSERT INTO zakat_receipts (id, donatur_name, effective_date, created_at) VALUES "
        "('c1','Cached','2024-01-01','2024-01-01 08:00:00')");
  }
};

// Both entries are acceptable although they are uneven: r1 carries an unknown field, and r2 has a
// null amount and no name. A page is not refused for gaps or extras.
const std::string kItems =
    R"([{"id":"r1","amount":150000,"donatur_name":"A","extra":{"x":1}},{"id":"r2","amount":null}])";

// One reply and all its effects: the ids in the answer, its meta and choice list, and the ids in
// the table once the background write is done. Where the reply is unusable, answered is just c1
// and meta is {1, 1, 1}, the single cached row on one page.
struct BookCase {
  const char* name;
  int status;
  std::string body;
  std::vector<std::string> answered;
  // The order is current page, last page, total, as in {2, 5, 48} for the first case.
  PageMeta meta;
  json choices;
  std::vector<std::string> cached_after;
};

TEST_F(ZakatBooks, ReplyShapeDecidesTheAnswerAndTheBackgroundWrite) {
  // Meta values fall back one by one: -1 is kept as an integer, the text "3" becomes 1, and the
  // float 48.0 becomes the item count 2. The total 4294967297 would wrap to 1 in 32 bits, so the
  // expected 2 shows that the count is used instead. A choice may be an object or an [id, name]
  // array, and one with a numeric id empties the whole choice list without spoiling the page. An
  // amount given as text does spoil the page.
  const BookCase cases[] = {
      {"nested with meta and choices",
       200,
       R"({"data":{"transactions":{"items":)" + kItems +
           R"(,"meta":{"current_page":2,"last_page":5,"total":48}},"muzakkis":[{"id":"m1","name":"A"},{"id":"m2"},["m3","C"]]}})",
       {"r1", "r2"},
       {2, 5, 48},
       json::parse(R"([{"id":"m1","name":"A"},{"id":"m2","name":""},{"id":"m3","name":"C"}])"),
       {"c1", "r1", "r2"}},
      {"bare array", 200, kItems, {"r1", "r2"}, {1, 1, 2}, json::array(), {"c1", "r1", "r2"}},
      {"data is the array",
       200,
       R"({"data":)" + kItems + "}",
       {"r1", "r2"},
       {1, 1, 2},
       json::array(),
       {"c1", "r1", "r2"}},
      {"meta kinds, an unreadable choice",
       200,
       R"({"transactions":{"items":)" + kItems +
           R"(,"meta":{"current_page":-1,"last_page":"3","total":48.0}},"muzakkis":[{"id":"m1"},{"id":2}]})",
       {"r1", "r2"},
       {-1, 1, 2},
       json::array(),
       {"c1", "r1", "r2"}},
      {"total outside 32 bits",
       200,
       R"({"transactions":{"items":)" + kItems + R"(,"meta":{"total":4294967297}}})",
       {"r1", "r2"},
       {1, 1, 2},
       json::array(),
       {"c1", "r1", "r2"}},
      {"entry without id answered, not cached",
       200,
       R"([{"amount":5},{"id":"r3"}])",
       {"", "r3"},
       {1, 1, 2},
       json::array(),
       {"c1", "r3"}},
      {"data null", 200, R"({"data":null})", {"c1"}, {1, 1, 1}, json::array(), {"c1"}},
      {"transactions is an array", 200, R"({"transactions":)" + kItems + "}", {"c1"}, {1, 1, 1}, json::array(), {"c1"}},
      {"items is an object",
       200,
       R"({"transactions":{"items":{"id":"r1"}}})",
       {"c1"},
       {1, 1, 1},
       json::array(),
       {"c1"}},
      {"amount as text", 200, R"([{"id":"r1","amount":"150000"}])", {"c1"}, {1, 1, 1}, json::array(), {"c1"}},
      {"500", 500, kItems, {"c1"}, {1, 1, 1}, json::array(), {"c1"}},
      {"not json", 200, "oops", {"c1"}, {1, 1, 1}, json::array(), {"c1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows cached by the previous case would otherwise show up in this case's cached_after.
    exec("DELETE FROM zakat_receipts WHERE id != 'c1'");
    server->on("GET", "/api/zakat/penerimaan", FakeReply{c.status, c.body});
    auto r = call("list_zakat_receipts", {{"params", ""}});
    ASSERT_TRUE(r.ok()) << r.error_text();
    // The answer can arrive before its rows are stored. Without this wait the table check below
    // could run too early, and a late write could land in the next case.
    wait_cache_writes();
    EXPECT_EQ(ids_of(r->at("data")), c.answered);
    EXPECT_EQ(r->at("meta"), page_meta_json(c.meta));
    EXPECT_EQ(r->at("muzakkis"), c.choices);
    // Exactly data, meta and the choice list; an additional key in the answer would fail here.
    EXPECT_EQ(r->size(), 3u);
    EXPECT_EQ(ids("zakat_receipts"), c.cached_after);
  }
}

TEST_F(ZakatBooks, AnsweredAndCachedEntriesKeepOnlyTheirNineFields) {
  server->on("GET", "/api/zakat/penerimaan", FakeReply{200, kItems});
  auto r = call("list_zakat_receipts", {{"params", ""}});
  ASSERT_TRUE(r.ok());
  // The unknown field is dropped and each field the server left out comes back as an explicit
  // null.
  EXPECT_EQ(r->at("data")[0], json::parse(R"({"id":"r1","transaction_no":null,"effective_date":null,
      "donatur_name":"A","category":null,"amount":150000.0,"notes":null,"status":null,"created_at":null})"));
  // The comparison above treats 150000 and 150000.0 as equal, so only the dumped text proves that
  // the amount is sent as a floating-point number.
  EXPECT_NE(r->dump().find(R"("amount":150000.0)"), std::string::npos);
  wait_cache_writes();
  EXPECT_EQ(rows("SELECT id, donatur_name, amount, created_at FROM zakat_receipts WHERE id != 'c1' ORDER BY id"),
            (std::vector<std::string>{"r1|A|150000.000000|NULL", "r2|NULL|NULL|NULL"}));
}

// Only the exact lowercase status leaves an entry out: v is gone, while c with VOIDED and b with a
// NULL status stay. A plain SQL inequality would lose b, because comparing with NULL is not true.
TEST_F(ZakatBooks, OfflineReadLeavesOutVoidedEntriesAndSortsAsTheQueryAsks) {
  exec("DELETE FROM zakat_receipts");
  // Entries a and b share an effective date, so created_at decides between them. The later b comes
  // first in both directions: the requested order turns only the date around, not the tie-break.
  exec(
      "INSERT INTO zakat_receipts (id, effective_date, status, created_at, amount) VALUES "
      "('a','2024-01-01','valid','2024-01-01 09:00:00', 10),"
      "('b','2024-01-01',NULL,'2024-01-01 10:00:00', 20),"
      "('c','2024-02-01','VOIDED','2024-02-01 09:00:00', 30),"
      "('v','2024-03-01','voided','2024-03-01 09:00:00', 40),"
      "('n',NULL,'valid','2024-01-05 09:00:00', NULL),"
      "('y','2024','valid',2024, 50)");
  // With the server gone, each call below has to be answered from the table.
  server->stop();
  struct OrderCase {
    std::string params;
    std::vector<std::string> ids;
  };
  // Numbers sort before texts in SQLite, so the numeric date 2024 comes before the date texts.
  const OrderCase cases[] = {
      {"order=asc", {"n", "y", "b", "a", "c"}},      {"page=2&order=ascending", {"n", "y", "b", "a", "c"}},
      {"sort_order=asc", {"n", "y", "b", "a", "c"}}, {"order=ASC", {"c", "b", "a", "y", "n"}},
      {"order=desc", {"c", "b", "a", "y", "n"}},     {"", {"c", "b", "a", "y", "n"}},
  };
  // Ascending order is taken from order or sort_order with the exact values listed; uppercase ASC
  // gives the descending default. The page number has no effect offline, so meta is one page with
  // five entries, the six rows less v.
  for (const auto& c : cases) {
    auto r = call("list_zakat_receipts", {{"params", c.params}});
    ASSERT_TRUE(r.ok()) << r.error_text();
    EXPECT_EQ(ids_of(r->at("data")), c.ids) << c.params;
    EXPECT_EQ(r->at("meta"), page_meta_json({1, 1, 5}));
    EXPECT_EQ(r->at("muzakkis"), json::array());
  }
  // Descending order puts c at index 0, y at 3 and n at 4. The dates of y come back as text even
  // though its created_at was inserted as a number, and the missing amount of n stays null rather
  // than turning into 0.
  auto r = call("list_zakat_receipts", {{"params", ""}});
  EXPECT_EQ(r->at("data")[3].at("effective_date"), "2024");
  EXPECT_EQ(r->at("data")[3].at("created_at"), "2024");
  EXPECT_EQ(r->at("data")[0].at("amount"), 30.0);
  EXPECT_TRUE(r->at("data")[4].at("amount").is_null());
}

// Distributions share the receipts' reply shapes but have their own fields, so a donatur_name sent
// by the server is dropped, and their choices keep a third field, ashnaf, which may be null.
TEST_F(ZakatBooks, DistributionsUseTheirOwnTableAndChoiceList) {
  exec("INSERT INTO zakat_distributions (id, mustahiq_name, status) VALUES ('d0','Cached','voided')");
  server->on("GET", "/api/zakat/penyaluran",
             FakeReply{200, R"({"data":{"transactions":{"items":[{"id":"d1","mustahiq_name":"Siti","donatur_name":"x",
                                 "amount":25000.5}]},"mustahiqs":[{"id":"s1","name":"Siti","ashnaf":null},
                                 {"id":"s2","name":"Rahmat","ashnaf":"amil"}]}})"});
  auto r = call("list_zakat_distributions", {{"params", "order=asc"}});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->at("data")[0].at("mustahiq_name"), "Siti");
  EXPECT_FALSE(r->at("data")[0].contains("donatur_name"));
  EXPECT_EQ(r->at("mustahiqs"),
            json::parse(R"([{"id":"s1","name":"Siti","ashnaf":null},{"id":"s2","name":"Rahmat","ashnaf":"amil"}])"));
  EXPECT_FALSE(r->contains("muzakkis"));
  EXPECT_EQ(server->requests_to("/api/zakat/penyaluran").at(0).target, "/api/zakat/penyaluran?order=asc");
  wait_cache_writes();
  EXPECT_EQ(rows("SELECT id, mustahiq_name, amount FROM zakat_distributions ORDER BY id"),
            (std::vector<std::string>{"d0|Cached|NULL", "d1|Siti|25000.500000"}));
  EXPECT_EQ(ids("zakat_receipts"), std::vector<std::string>{"c1"});

  // The failed reply forces a read of the table, which now holds d0 and d1. The voided d0 is left
  // out, and the choice list is empty although the earlier reply had one.
  server->on("GET", "/api/zakat/penyaluran", FakeReply{502, ""});
  auto offline = call("list_zakat_distributions", {{"params", ""}});
  ASSERT_TRUE(offline.ok());
  EXPECT_EQ(ids_of(offline->at("data")), std::vector<std::string>{"d1"});
  EXPECT_EQ(offline->at("mustahiqs"), json::array());
}

// Duplicates are not merged in the answer, but the table keeps one row per id, so the last entry
// in reply order wins.
TEST_F(ZakatBooks, AReplyListingAnIdTwiceAnswersBothAndCachesTheLater) {
  server->on("GET", "/api/zakat/penerimaan",
             FakeReply{200, R"([{"id":"r1","notes":"first"},{"id":"r1","notes":"second"}])"});
  auto r = call("list_zakat_receipts", {{"params", ""}});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->at("data").size(), 2u);
  wait_cache_writes();
  EXPECT_EQ(rows("SELECT notes FROM zakat_receipts WHERE id = 'r1'"), std::vector<std::string>{"second"});
}

class ZakatBooksWithoutDatabase : public ZakatTest {
 protected:
  void SetUp() override {
    // This has to be set before the base SetUp runs, so that the start is left to the start_host
    // call below, which brings the host up without a database.
    defer_start = true;
    ZakatTest::SetUp();
    start_host(false);
  }
};

// Having nowhere to cache a page does not fail the call. The error appears only when the server
// fails too and the table would be needed.
TEST_F(ZakatBooksWithoutDatabase, AServerPageIsAnsweredAndAFailureSaysDatabaseNotFound) {
  server->on("GET", "/api/zakat/penerimaan", FakeReply{200, kItems});
  auto good = call("list_zakat_receipts", {{"params", ""}});
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(ids_of(good->at("data")), (std::vector<std::string>{"r1", "r2"}));
  server->on("GET", "/api/zakat/penerimaan", FakeReply{500, ""});
  EXPECT_EQ(call("list_zakat_receipts", {{"params", ""}}).error_text(), "Database not found");
}

}  // namespace
}  // namespace sorvek::testing
