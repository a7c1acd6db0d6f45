/*
 * Checks the two directory lists, muzakki and mustahiq, from the server's reply through to the
 * answer and the local table. A usable reply is answered and its records are cached; otherwise the
 * answer is read from the table. Each test drives a fake server, calls the command through the
 * host and then compares the answer with the stored rows. Unlike the receipt lists, the table is
 * read here right after the call, without waiting for a background write. The last fixture runs
 * the same command without a database.
 */
#include "zakat_fixture.h"

namespace sorvek::testing {
namespace {

// The seeded c1 marks where an answer came from, because no fake reply contains that id.
class DirectoryList : public ZakatTest {
 protected:
  void SetUp() override {
    ZakatTest::SetUp();
    exec("INSERT INTO muzakki (id, name, jenis_kelamin, jumlah_tanggungan, is_active) VALUES ('c1','Cached','L',0,1)");
  }
};

// The email is a field the client does not keep, which lets the tests see it being dropped.
const char* kTwo = R"([{"id":"m1","name":"Ahmad","email":"x"},{"id":"m2","name":"Budi","is_active":false}])";

struct ShapeCase {
  const char* name;
  int status;
  std::string body;
  // Limits the record field checks to server pages; it does not influence the call itself.
  bool from_server;
  std::vector<std::string> answered;
  PageMeta meta;
  std::vector<std::string> cached_after;
};

TEST_F(DirectoryList, ReplyShapeDecidesTheAnswerAndTheCache) {
  const std::string two = kTwo;
  // Any 2xx status will do, so 201 is accepted and 300 is not. A record without an id is answered
  // with an empty one but not stored, whereas one numeric id rejects the whole page, including the
  // good m1. Meta values must be integers within 32 bits: 2.0 and "2" become 1, and -3 is kept.
  // The total -2147483649 is out of range by one, so the item count 2 takes its place.
  const ShapeCase cases[] = {
      {"nested under data",
       200,
       R"({"data":{"muzakkis":{"items":)" + two + R"(,"meta":{"current_page":2,"last_page":5,"total":42}}}})",
       true,
       {"m1", "m2"},
       {2, 5, 42},
       {"c1", "m1", "m2"}},
      {"nested without data",
       200,
       R"({"muzakkis":{"items":)" + two + R"(,"meta":{"current_page":2,"last_page":5,"total":42}}})",
       true,
       {"m1", "m2"},
       {2, 5, 42},
       {"c1", "m1", "m2"}},
      {"data is the array", 200, R"({"data":)" + two + "}", true, {"m1", "m2"}, {1, 1, 2}, {"c1", "m1", "m2"}},
      {"bare array", 201, two, true, {"m1", "m2"}, {1, 1, 2}, {"c1", "m1", "m2"}},
      {"meta kinds",
       200,
       R"({"muzakkis":{"items":)" + two + R"(,"meta":{"current_page":2.0,"last_page":-3}}})",
       true,
       {"m1", "m2"},
       {1, -3, 2},
       {"c1", "m1", "m2"}},
      {"meta text and outside 32 bits",
       200,
       R"({"muzakkis":{"items":)" + two +
           R"(,"meta":{"current_page":"2","last_page":4294967297,"total":-2147483649}}})",
       true,
       {"m1", "m2"},
       {1, 1, 2},
       {"c1", "m1", "m2"}},
      {"record without id answered, not cached",
       200,
       R"([{"name":"Tanpa ID"},{"id":"m3","name":"C"}])",
       true,
       {"", "m3"},
       {1, 1, 2},
       {"c1", "m3"}},
      {"data null", 200, R"({"data":null})", false, {"c1"}, {1, 1, 1}, {"c1"}},
      {"muzakkis is an array", 200, R"({"muzakkis":)" + two + "}", false, {"c1"}, {1, 1, 1}, {"c1"}},
      {"one numeric id", 200, R"([{"id":"m1","name":"A"},{"id":9,"name":"B"}])", false, {"c1"}, {1, 1, 1}, {"c1"}},
      {"html with 200", 200, "<html>hi</html>", false, {"c1"}, {1, 1, 1}, {"c1"}},
      {"401", 401, two, false, {"c1"}, {1, 1, 1}, {"c1"}},
      {"500", 500, two, false, {"c1"}, {1, 1, 1}, {"c1"}},
      {"300", 300, two, false, {"c1"}, {1, 1, 1}, {"c1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Leaves only c1, so that cached_after reflects this reply alone.
    exec("DELETE FROM muzakki WHERE id != 'c1'");
    server->on("GET", "/api/zakat/muzakki", FakeReply{c.status, c.body});
    auto r = call("list_muzakki", {{"params", ""}});
    ASSERT_TRUE(r.ok()) << r.error_text();
    EXPECT_EQ(ids_of(r->at("data")), c.answered);
    EXPECT_EQ(r->at("meta"), page_meta_json(c.meta));
    // There is no wait here on purpose of the check: the page has to be stored by the time the
    // call returns.
    EXPECT_EQ(ids("muzakki"), c.cached_after);
    EXPECT_EQ(r->size(), 2u);
    if (c.from_server) {
      EXPECT_FALSE(r->at("data")[0].contains("email"));
      // Every record has all ten fields, with those the server omitted filled in, so callers need
      // not test for missing keys.
      EXPECT_EQ(r->at("data")[0].size(), 10u);
    }
  }
}

// The query text is appended as it stands, so %20 is not encoded again, and empty params add no
// question mark. The offline answer still contains c1, which does not match the search.
TEST_F(DirectoryList, ParamsGoToTheServerUnchangedAndTheCacheIgnoresThem) {
  server->on("GET", "/api/zakat/muzakki", FakeReply{503, ""});
  sign_in("tok-9");
  auto r = call("list_muzakki", {{"params", "page=2&search=Bud%20i"}});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(ids_of(r->at("data")), std::vector<std::string>{"c1"});
  auto sent = server->requests_to("/api/zakat/muzakki");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].target, "/api/zakat/muzakki?page=2&search=Bud%20i");
  EXPECT_EQ(sent[0].header("authorization"), "Bearer tok-9");

  // Drops the recorded requests, so that index 0 below is the request made by the next call.
  server->clear();
  ASSERT_TRUE(call("list_muzakki", {{"params", ""}}).ok());
  EXPECT_EQ(server->requests_to("/api/zakat/muzakki").at(0).target, "/api/zakat/muzakki");

  auto missing = call("list_muzakki", json::object());
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error_text(),
            "invalid args `params` for command `list_muzakki`: command list_muzakki missing required key params");
}

// The online answer passes the server's value through, here the integer 1. In the table, false
// becomes 0, an integer is kept, and text, null or a missing value becomes 1. Reading back, 1 is
// true and 0 and -1 are false, so record e changes from -1 online to false offline.
TEST_F(DirectoryList, IsActiveIsCachedAsAnIntegerAndComesBackAsATruthValue) {
  server->on("GET", "/api/zakat/muzakki",
             FakeReply{200, R"([{"id":"a","name":"a","is_active":1},{"id":"b","name":"b","is_active":false},
                                {"id":"c","name":"c","is_active":"ya"},{"id":"d","name":"d","is_active":null},
                                {"id":"e","name":"e","is_active":-1},{"id":"f","name":"f"}])"});
  auto online = call("list_muzakki", {{"params", ""}});
  ASSERT_TRUE(online.ok());
  EXPECT_EQ(online->at("data")[0].at("is_active"), 1);
  EXPECT_EQ(rows("SELECT id, is_active, created_at FROM muzakki WHERE id != 'c1' ORDER BY id"),
            (std::vector<std::string>{"a|1|NULL", "b|0|NULL", "c|1|NULL", "d|1|NULL", "e|-1|NULL", "f|1|NULL"}));

  server->on("GET", "/api/zakat/muzakki", FakeReply{500, ""});
  auto offline = call("list_muzakki", {{"params", ""}});
  ASSERT_TRUE(offline.ok());
  std::map<std::string, json> by_id;
  // A record missing from the answer would leave a null in this map, which equals neither true nor
  // false, so the checks below would fail.
  for (const auto& m : offline->at("data")) by_id[m.at("id")] = m.at("is_active");
  EXPECT_EQ(by_id["a"], true);
  EXPECT_EQ(by_id["b"], false);
  EXPECT_EQ(by_id["c"], true);
  EXPECT_EQ(by_id["e"], false);
}

// Byte order puts uppercase before lowercase, so ahmad comes after Zainab. The row with the NULL
// is skipped instead of failing the list, and the total of 4 does not count it. Numeric created_at
// values come back as text, such as "12.5".
TEST_F(DirectoryList, OfflineListSortsByBytesAndReadsOddRowsWithoutFailing) {
  exec(
      "INSERT INTO muzakki (id, name, jenis_kelamin, jumlah_tanggungan, is_active, created_at) VALUES "
      "('z','Zainab','P',2,1,'2024'), ('a','ahmad','L',0,1,'2024-01-05 10:00:00'), ('n','Nur','P',1,1,12.5)");
  // A row this client never writes: a NULL where text is required.
  exec("INSERT INTO muzakki (id, name, jenis_kelamin, jumlah_tanggungan, is_active) VALUES ('x','Xena',NULL,0,1)");
  server->stop();
  auto r = call("list_muzakki", {{"params", "search=zzz"}});
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(ids_of(r->at("data")), (std::vector<std::string>{"c1", "n", "z", "a"}));
  EXPECT_EQ(r->at("meta"), page_meta_json({1, 1, 4}));
  EXPECT_EQ(r->at("data")[2].at("created_at"), "2024");
  EXPECT_EQ(r->at("data")[2].at("jumlah_tanggungan"), 2);
  EXPECT_EQ(r->at("data")[1].at("created_at"), "12.5");
  EXPECT_EQ(r->at("data")[3].at("created_at"), "2024-01-05 10:00:00");
}

TEST_F(DirectoryList, APageIsCachedWholeOrNotAtAll) {
  // RAISE(ABORT) by itself undoes only the statement that fired it. That m1 is missing as well
  // shows the page is stored as one unit, while the answer still lists both records.
  exec("CREATE TRIGGER refuse_bad BEFORE INSERT ON muzakki WHEN NEW.id = 'bad' BEGIN SELECT RAISE(ABORT, 'no'); END");
  server->on("GET", "/api/zakat/muzakki", FakeReply{200, R"([{"id":"m1","name":"A"},{"id":"bad","name":"B"}])"});
  auto r = call("list_muzakki", {{"params", ""}});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(ids_of(r->at("data")), (std::vector<std::string>{"m1", "bad"}));
  EXPECT_EQ(ids("muzakki"), std::vector<std::string>{"c1"});
}

TEST_F(DirectoryList, MustahiqListUsesItsOwnCollectionAndTable) {
  exec("INSERT INTO mustahiq (id, name, ashnaf) VALUES ('k1','Kamal','fakir')");
  server->on("GET", "/api/zakat/mustahiq",
             FakeReply{200, R"({"data":{"mustahiqs":{"items":[{"id":"s1","name":"Siti","ashnaf":"miskin"}],
                                 "meta":{"current_page":1,"last_page":2,"total":7}}}})"});
  auto r = call("list_mustahiq", {{"params", "page=1"}});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->at("data")[0], json::parse(R"({"id":"s1","name":"Siti","ashnaf":"miskin","address":null,
                                              "description":null,"created_at":null})"));
  EXPECT_EQ(r->at("meta"), page_meta_json({1, 2, 7}));
  // k1 was inserted without a created_at, so its expected value is read from the table itself. For
  // s1 the column must be NULL, as the server sent no time.
  EXPECT_EQ(
      rows("SELECT * FROM mustahiq ORDER BY id"),
      (std::vector<std::string>{"k1|Kamal|fakir|NULL|NULL|" + rows("SELECT created_at FROM mustahiq WHERE id='k1'")[0],
                                "s1|Siti|miskin|NULL|NULL|NULL"}));

  // The record has no name and a null ashnaf, which makes the page unusable. The fallback lists k1
  // and the s1 cached by the first call, and s2 appears nowhere.
  server->on("GET", "/api/zakat/mustahiq",
             FakeReply{200, R"({"data":{"mustahiqs":{"items":[{"id":"s2","ashnaf":null}]}}})"});
  auto fallback = call("list_mustahiq", {{"params", ""}});
  ASSERT_TRUE(fallback.ok());
  EXPECT_EQ(ids_of(fallback->at("data")), (std::vector<std::string>{"k1", "s1"}));
}

class DirectoryListWithoutDatabase : public ZakatTest {
 protected:
  // The flag goes first so that the base SetUp leaves starting to this class, which then starts
  // the host without a database.
  void SetUp() override {
    defer_start = true;
    ZakatTest::SetUp();
    start_host(false);
  }
};

TEST_F(DirectoryListWithoutDatabase, AServerPageIsStillAnsweredAndAFailureSaysDatabaseNotFound) {
  server->on("GET", "/api/zakat/muzakki", FakeReply{200, kTwo});
  auto good = call("list_muzakki", {{"params", ""}});
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(ids_of(good->at("data")), (std::vector<std::string>{"m1", "m2"}));

  // With neither a usable reply nor a table to read, the call has to fail, and the text names the
  // database rather than the server's 500.
  server->on("GET", "/api/zakat/muzakki", FakeReply{500, ""});
  auto bad = call("list_muzakki", {{"params", ""}});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error_text(), "Database not found");
}

}  // namespace
}  // namespace sorvek::testing
