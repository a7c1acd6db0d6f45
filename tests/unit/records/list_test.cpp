// list_inventaris and list_agenda: the reply shape decides between the server's page and the
// cache, and what the cache holds afterwards.
#include "records_fixture.h"

namespace sorvek::testing {
namespace {

// Runs the list command of both families against programmed replies and checks which source the
// answer came from and what the cache table holds afterwards. The two sources are kept easy to
// tell apart: the server's page has ids such as r1 and says page 2 of 5 with 42 records, while the
// cache gives c1 as page 1 of 1. expect_shape runs one ShapeCase; its callers first cut the table
// back to c1, because an accepted page is written into that same table. Further tests cover the
// cache's order, all-or-nothing writes, and lists without a server or a database.
const std::string kMeta = R"({"current_page":2,"last_page":5,"total":42})";

// from_server tells whether the reply is accepted as a page. When it is false the command still
// succeeds, but with the cached row. The body is raw text, so that broken JSON and HTML can be
// cases too.
struct ShapeCase {
  const char* name;
  int status;
  std::string body;
  bool from_server;
};

class RecordLists : public RecordsTest {
 protected:
  // The list's answer for one reply: the server's records, or the one cached row "c1".
  void expect_shape(const Family& f, const ShapeCase& c, const std::vector<std::string>& server_ids) {
    SCOPED_TRACE(f.list + ": " + c.name);
    server->on("GET", f.path, FakeReply{c.status, c.body});
    auto r = call(f.list, {{"params", ""}});
    ASSERT_TRUE(r.ok()) << r.error_text();
    // The answer holds "items" and "meta" and nothing else, whichever source it came from.
    ASSERT_EQ(r->size(), 2u) << *r;
    if (c.from_server) {
      EXPECT_EQ(ids_of(r->at("items")), server_ids);
    } else {
      EXPECT_EQ(ids_of(r->at("items")), std::vector<std::string>{"c1"});
      // The cache makes its own meta: one row gives page 1 of 1 with total 1. If anything of the
      // refused reply's 2, 5 and 42 got through, it would show here. This needs c1 to be the only
      // row in the table.
      EXPECT_EQ(r->at("meta"), json::parse(R"({"current_page":1,"last_page":1,"total":1})"));
    }
  }
};

TEST_F(RecordLists, ReplyShapeDecidesTheAnswerAndTheCache) {
  for (const auto& f : families()) {
    exec(f.insert_row("c1", "2020-01-01 00:00:00"));
    json first = f.record("r1", "2024-05-01 10:00:00");
    json second = f.record("r2", "2024-05-02 10:00:00");
    second["updated_at"] = "2024-05-03 00:00:00";  // a key the record does not have
    std::string two = json::array({first, second}).dump();
    json bad_id = f.record("r3", "2024-05-01 10:00:00");
    // The first record of the page stays valid, so the case shows that one id of the wrong type
    // spoils the whole page and not just its own record.
    bad_id["id"] = 9;
    json null_created = f.record("r4", "2024-05-01 10:00:00");
    null_created["created_at"] = nullptr;

    // 4294967298 is 2^32 + 2, so a reader that cut it to 32 bits would get a harmless 2. The value
    // 2.0 is refused although it equals 2, because it is written with a fraction. The 401 and 500
    // cases carry the good page, which leaves the status alone to decide.
    const ShapeCase cases[] = {
        {"the page where it belongs", 200, f.wrap(two, kMeta), true},
        {"meta missing", 200, f.wrap(two, "null"), false},
        {"a meta field as text", 200, f.wrap(two, R"({"current_page":"2","last_page":5,"total":42})"), false},
        {"a meta field with a fraction", 200, f.wrap(two, R"({"current_page":2.0,"last_page":5,"total":42})"), false},
        {"a meta field beyond 32 bits", 200, f.wrap(two, R"({"current_page":2,"last_page":5,"total":4294967298})"),
         false},
        {"one id is a number", 200, f.wrap(json::array({first, bad_id}).dump(), kMeta), false},
        {"one created_at is null", 200, f.wrap(json::array({first, null_created}).dump(), kMeta), false},
        {"items is an object", 200, f.wrap(first.dump(), kMeta), false},
        {"an HTML page with 200", 200, "<html>ok</html>", false},
        {"trailing text", 200, f.wrap(two, kMeta) + " x", false},
        {"401", 401, f.wrap(two, kMeta), false},
        {"500", 500, f.wrap(two, kMeta), false},
    };
    for (const auto& c : cases) {
      // An accepted page leaves r1 and r2 in the table. Left there, they would join c1 in the
      // answer of the next refused reply and raise its total to 3.
      exec("DELETE FROM " + f.table + " WHERE id != 'c1'");
      expect_shape(f, c, {"r1", "r2"});
      // An accepted page is added to the cache: c1 is not on it and still stays. A refused reply
      // writes nothing, not even its valid records.
      EXPECT_EQ(ids(f.table),
                c.from_server ? (std::vector<std::string>{"c1", "r1", "r2"}) : std::vector<std::string>{"c1"})
          << c.name;
    }

    // The good page again: exactly the record's keys, the server's meta, optional fields null.
    server->on("GET", f.path, FakeReply{200, f.wrap(two, kMeta)});
    auto r = call(f.list, {{"params", ""}});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->at("meta"), json::parse(kMeta));
    EXPECT_EQ(r->at("items")[1], f.record("r2", "2024-05-02 10:00:00")) << "updated_at is dropped";
    EXPECT_EQ(r->at("items")[1].size(), static_cast<std::size_t>(f.fields));

    // An empty page answers empty and writes nothing.
    exec("DELETE FROM " + f.table + " WHERE id != 'c1'");
    // An empty list is still a valid page, so it is answered as it is and c1 does not stand in for
    // it. Nor does it empty the table.
    server->on("GET", f.path, FakeReply{200, f.wrap("[]", R"({"current_page":1,"last_page":1,"total":0})")});
    auto empty = call(f.list, {{"params", ""}});
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(*empty, json::parse(R"({"items":[],"meta":{"current_page":1,"last_page":1,"total":0}})"));
    EXPECT_EQ(ids(f.table), std::vector<std::string>{"c1"});
  }
}

TEST_F(RecordLists, EachFamilyReadsItsListFromItsOwnPlace) {
  exec(families()[0].insert_row("c1", "2020-01-01 00:00:00"));
  exec(families()[1].insert_row("c1", "2020-01-01 00:00:00"));
  // The code below relies on the order of families(): inventaris first, agenda second.
  const Family& inv = families()[0];
  const Family& agenda = families()[1];
  std::string one_item = json::array({inv.record("r1", "2024-01-01 00:00:00")}).dump();
  std::string one_entry = json::array({agenda.record("r1", "2024-01-01 00:00:00")}).dump();
  json empty_start = agenda.record("r1", "");
  // The "x" is only a filler for the start time, replaced by null on the next line.
  json null_start = agenda.record("r1", "x");
  null_start["start_time"] = nullptr;
  json fraction = inv.record("r1", "2024-01-01 00:00:00");
  // 5.0 is dumped with its fraction, so the client reads a floating-point number where the record
  // needs an integer.
  fraction["quantity"] = 5.0;
  json digits = inv.record("r1", "2024-01-01 00:00:00");
  digits["quantity"] = "5";
  // Puts items and meta straight into the outer object, with no "data" around them, unlike f.wrap.
  auto at_top = [&](const std::string& items) { return R"({"items":)" + items + R"(,"meta":)" + kMeta + "}"; };

  // Both families accept items and meta at the top. Under "data", agenda does not accept them
  // directly, and inventaris does not accept a bare array with meta beside it. An empty start_time
  // is still text and passes, while null does not.
  const std::pair<const Family*, ShapeCase> cases[] = {
      {&inv, {"items and meta at the top", 200, at_top(one_item), true}},
      {&inv, {"data null", 200, R"({"data":null})", false}},
      {&inv,
       {"data holds the array, meta beside it", 200, R"({"data":)" + one_item + R"(,"meta":)" + kMeta + "}", false}},
      {&inv, {"quantity 5.0", 200, inv.wrap(json::array({fraction}).dump(), kMeta), false}},
      {&inv, {"quantity as text", 200, inv.wrap(json::array({digits}).dump(), kMeta), false}},
      {&agenda, {"items and meta at the top", 200, at_top(one_entry), true}},
      {&agenda, {"items and meta under data without agendas", 200, R"({"data":)" + at_top(one_entry) + "}", false}},
      {&agenda, {"an empty start_time", 200, agenda.wrap(json::array({empty_start}).dump(), kMeta), true}},
      {&agenda, {"a null start_time", 200, agenda.wrap(json::array({null_start}).dump(), kMeta), false}},
  };
  for (const auto& [f, c] : cases) {
    exec("DELETE FROM " + f->table + " WHERE id != 'c1'");
    // The ids given here count only for accepted cases; the others are compared with c1.
    expect_shape(*f, c, {"r1"});
  }
}

// An empty id is still text, so unlike a numeric id it does not spoil the page: both records are
// answered and only r1 gets a row.
TEST_F(RecordLists, ARecordWithAnEmptyIdIsAnsweredButNotCached) {
  for (const auto& f : families()) {
    std::string items =
        json::array({f.record("", "2024-01-01 00:00:00"), f.record("r1", "2024-01-02 00:00:00")}).dump();
    server->on("GET", f.path, FakeReply{200, f.wrap(items, kMeta)});
    auto r = call(f.list, {{"params", ""}});
    ASSERT_TRUE(r.ok()) << f.list;
    EXPECT_EQ(ids_of(r->at("items")), (std::vector<std::string>{"", "r1"})) << f.list;
    EXPECT_EQ(ids(f.table), std::vector<std::string>{"r1"}) << f.list;
  }
}

TEST_F(RecordLists, APageIsCachedWholeOrNotAtAll) {
  for (const auto& f : families()) {
    // Trigger names are unique within a SQLite database, so the table name is part of the name;
    // otherwise the second family could not create its own.
    exec("CREATE TRIGGER refuse_" + f.table + " BEFORE INSERT ON " + f.table +
         " WHEN NEW.id = 'bad' BEGIN SELECT RAISE(ABORT, 'no'); END");
    std::string items =
        json::array({f.record("r1", "2024-01-01 00:00:00"), f.record("bad", "2024-01-02 00:00:00")}).dump();
    server->on("GET", f.path, FakeReply{200, f.wrap(items, kMeta)});
    auto r = call(f.list, {{"params", ""}});
    ASSERT_TRUE(r.ok()) << f.list;
    EXPECT_EQ(ids_of(r->at("items")), (std::vector<std::string>{"r1", "bad"}));
    // r1 comes before "bad" and its insert is not refused, so an empty table proves that the
    // earlier insert was undone as well.
    EXPECT_TRUE(ids(f.table).empty()) << f.list;
  }
}

TEST_F(RecordLists, ParamsGoToTheServerUnchangedAndTheCacheIgnoresThem) {
  sign_in("tok-7");
  for (const auto& f : families()) {
    // Inserted out of order on purpose: the expected new, mid, old can then only come from sorting
    // by time, newest first.
    exec(f.insert_row("old", "2023-01-01 00:00:00"));
    exec(f.insert_row("new", "2024-06-01 00:00:00"));
    exec(f.insert_row("mid", "2024-01-01 00:00:00"));
    server->on("GET", f.path, FakeReply{503, ""});
    auto r = call(f.list, {{"params", "condition=rusak_berat&search=kipas+angin&page=3"}});
    ASSERT_TRUE(r.ok()) << r.error_text();
    EXPECT_EQ(ids_of(r->at("items")), (std::vector<std::string>{"new", "mid", "old"})) << f.list;
    // Page 3 and both filters were asked for, yet the cache gives all three rows as page 1 of 1.
    EXPECT_EQ(r->at("meta"), json::parse(R"({"current_page":1,"last_page":1,"total":3})"));
    auto sent = server->requests_to(f.path);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].target, f.path + "?condition=rusak_berat&search=kipas+angin&page=3");
    EXPECT_EQ(sent[0].header("authorization"), "Bearer tok-7");
    // Drops the list request above, so that the empty check at the end speaks only for the two
    // refused calls.
    server->clear();

    auto missing = call(f.list, json::object());
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error_text().find("invalid args `params` for command `" + f.list + "`"), std::string::npos)
        << missing.error_text();
    EXPECT_FALSE(call(f.list, {{"params", 3}}).ok());
    EXPECT_TRUE(server->requests().empty());
  }
}

TEST_F(RecordLists, OfflineAnEmptyCacheAnswersAnEmptyPage) {
  server->stop();
  for (const auto& f : families()) {
    auto r = call(f.list, {{"params", "page=2"}});
    ASSERT_TRUE(r.ok()) << r.error_text();
    // With no rows the total is 0 but last_page stays 1, and the page=2 that was asked for is not
    // echoed.
    EXPECT_EQ(*r, json::parse(R"({"items":[],"meta":{"current_page":1,"last_page":1,"total":0}})"));
  }
}

TEST_F(RecordLists, OfflineACachedRowComesBackAsTheServerSentIt) {
  const Family& inv = families()[0];
  const Family& agenda = families()[1];
  server->on("GET", inv.path,
             FakeReply{200, inv.wrap(json::array({inv.record("i1", "2024-03-01 08:00:00")}).dump(), kMeta)});
  server->on("GET", agenda.path,
             FakeReply{200, agenda.wrap(json::array({agenda.record("a1", "2024-03-01 08:00:00")}).dump(), kMeta)});
  // These two calls fill the cache and must run before the server stops; the calls after the stop
  // can only read what they stored.
  ASSERT_TRUE(call(inv.list, {{"params", ""}}).ok());
  ASSERT_TRUE(call(agenda.list, {{"params", ""}}).ok());
  // A row this client never writes: a quantity that is no integer is left out, not fatal.
  exec(
      "INSERT INTO inventaris (id, item_name, category, quantity, condition, source) "
      "VALUES ('odd', 'X', 'aset', 'banyak', 'baik', 'beli')");
  server->stop();
  auto items = call(inv.list, {{"params", ""}});
  ASSERT_TRUE(items.ok()) << items.error_text();
  // Exactly one item: the "odd" row is skipped, and the good row has the same fields as the record
  // sent, nulls included.
  EXPECT_EQ(items->at("items"), json::array({inv.record("i1", "2024-03-01 08:00:00")}));
  auto entries = call(agenda.list, {{"params", ""}});
  ASSERT_TRUE(entries.ok()) << entries.error_text();
  EXPECT_EQ(entries->at("items"), json::array({agenda.record("a1", "2024-03-01 08:00:00")}));
}

class RecordListsWithoutDatabase : public RecordsTest {
 protected:
  // Setting defer_start ahead of the base SetUp leaves the start to this class, which then brings
  // the host up with no database to fall back on.
  void SetUp() override {
    defer_start = true;
    RecordsTest::SetUp();
    start_host(false);
  }
};

TEST_F(RecordListsWithoutDatabase, AServerPageIsStillAnsweredAndAFailureSaysDatabaseNotFound) {
  for (const auto& f : families()) {
    std::string items = json::array({f.record("r1", "2024-01-01 00:00:00")}).dump();
    server->on("GET", f.path, FakeReply{200, f.wrap(items, kMeta)});
    auto good = call(f.list, {{"params", ""}});
    ASSERT_TRUE(good.ok()) << good.error_text();
    EXPECT_EQ(ids_of(good->at("items")), std::vector<std::string>{"r1"});

    server->on("GET", f.path, FakeReply{500, ""});
    auto bad = call(f.list, {{"params", ""}});
    ASSERT_FALSE(bad.ok());
    // A missing database is an error once the cache is needed, whereas an empty cache answers an
    // empty page.
    EXPECT_EQ(bad.error_text(), "Database not found");
  }
}

}  // namespace
}  // namespace sorvek::testing
