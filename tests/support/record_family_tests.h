// The tests every record family passes: the reply shape decides between the server's page and the
// cache (lists); status decides the outcome of create, update and delete, with the cache step and
// the ids sent. A module's test program includes this once and instantiates the suites for its
// family, beside the cases of its own record.
#pragma once

#include "support/record_family.h"

namespace sorvek::testing {
namespace {

// Page 2 of 5 with 42 records differs in every field from the meta the cache gives for its one
// row, 1 of 1 with a total of 1, so an answer that mixes the two sources is noticed.
const std::string kMeta = R"({"current_page":2,"last_page":5,"total":42})";

// One reply and the source that has to answer it. With `from_server` false the list still
// succeeds, but with the cached rows.
struct ShapeCase {
  const char* name;
  int status;
  std::string body;
  bool from_server;
};

// The helpers count on the table holding "c1" alone when a reply is tried. A leftover row from an
// earlier good page would turn up in the next fallback and fail it for the wrong reason.
class RecordLists : public RecordsTest {
 protected:
  // The list's answer for one reply: the server's records, or the one cached row "c1".
  void expect_shape(const Family& f, const ShapeCase& c, const std::vector<std::string>& server_ids) {
    SCOPED_TRACE(f.list + ": " + c.name);
    server->on("GET", f.path, FakeReply{c.status, c.body});
    auto r = call(f.list, {{"params", ""}});
    // Even a 401, a 500 or an unreadable page must give a success here, because the list turns to
    // the cache instead of reporting the reply.
    ASSERT_TRUE(r.ok()) << r.error_text();
    // Exactly two members, `items` and `meta`, whichever source answered.
    ASSERT_EQ(r->size(), 2u) << *r;
    if (c.from_server) {
      EXPECT_EQ(ids_of(r->at("items")), server_ids);
    } else {
      EXPECT_EQ(ids_of(r->at("items")), std::vector<std::string>{"c1"});
      // The cache describes its own rows as a single page. The total is therefore 1 here, and
      // nothing of the refused reply's meta may show through.
      EXPECT_EQ(r->at("meta"), json::parse(R"({"current_page":1,"last_page":1,"total":1})"));
    }
  }

  // Each reply in turn beside the cached row "c1": the server's "r1", or the cache.
  void expect_shapes_of_r1(const Family& f, const std::vector<ShapeCase>& cases) {
    exec(f.insert_row("c1", "2020-01-01 00:00:00"));
    for (const auto& c : cases) {
      // A good reply before this one has stored "r1", so it is taken out again while "c1" stays.
      exec("DELETE FROM " + f.table + " WHERE id != 'c1'");
      expect_shape(f, c, {"r1"});
    }
  }
};

TEST_P(RecordLists, ReplyShapeDecidesTheAnswerAndTheCache) {
  const Family& f = GetParam();
  exec(f.insert_row("c1", "2020-01-01 00:00:00"));
  json first = f.record("r1", "2024-05-01 10:00:00");
  json second = f.record("r2", "2024-05-02 10:00:00");
  second["updated_at"] = "2024-05-03 00:00:00";  // a key the record does not have
  std::string two = json::array({first, second}).dump();
  json bad_id = f.record("r3", "2024-05-01 10:00:00");
  // The record's id is text. One record with a number there makes the list refuse the whole page,
  // the good first record included.
  bad_id["id"] = 9;
  json null_created = f.record("r4", "2024-05-01 10:00:00");
  null_created["created_at"] = nullptr;

  // Apart from the one flaw named, each refused body is a page the list would take, so nothing
  // else can send it to the cache. A page number of 2.0 is refused although its value is whole.
  // The total 4294967298 is 2^32 + 2 and would pass as 2 if it were cut to 32 bits. The 401 and
  // 500 rows carry the good page, so there the status alone decides.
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
    exec("DELETE FROM " + f.table + " WHERE id != 'c1'");
    expect_shape(f, c, {"r1", "r2"});
    // An accepted page is added to the cache and does not replace it: "c1" stays beside "r1" and
    // "r2". A refused page leaves no trace, not even of the records in it that were sound.
    EXPECT_EQ(ids(f.table),
              c.from_server ? (std::vector<std::string>{"c1", "r1", "r2"}) : std::vector<std::string>{"c1"})
        << c.name;
  }

  // The good page again: exactly the record's keys, the server's meta, optional fields null.
  server->on("GET", f.path, FakeReply{200, f.wrap(two, kMeta)});
  auto r = call(f.list, {{"params", ""}});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->at("meta"), json::parse(kMeta));
  // The server sent this record with `updated_at`, while `f.record` builds it without. Equality
  // therefore shows that the unknown key was taken out of the answer and not just out of the
  // cache.
  EXPECT_EQ(r->at("items")[1], f.record("r2", "2024-05-02 10:00:00")) << "updated_at is dropped";
  // The comparison above rests on what `f.record` builds. The count checks against the family's
  // own number of fields, so a key missing from both sides is noticed too.
  EXPECT_EQ(r->at("items")[1].size(), static_cast<std::size_t>(f.fields));

  // An empty page answers empty and writes nothing.
  exec("DELETE FROM " + f.table + " WHERE id != 'c1'");
  // An empty page is a valid answer and no reason to fall back. If it were taken for a failure,
  // "c1" would appear in the items and the total would be 1.
  server->on("GET", f.path, FakeReply{200, f.wrap("[]", R"({"current_page":1,"last_page":1,"total":0})")});
  auto empty = call(f.list, {{"params", ""}});
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(*empty, json::parse(R"({"items":[],"meta":{"current_page":1,"last_page":1,"total":0}})"));
  EXPECT_EQ(ids(f.table), std::vector<std::string>{"c1"});
}

TEST_P(RecordLists, ARecordWithAnEmptyIdIsAnsweredButNotCached) {
  const Family& f = GetParam();
  // An empty id is still text, so it does not spoil the page as a numeric id does. Answer and
  // cache differ here: both records are returned, but the one without an id is skipped when the
  // page is stored.
  std::string items = json::array({f.record("", "2024-01-01 00:00:00"), f.record("r1", "2024-01-02 00:00:00")}).dump();
  server->on("GET", f.path, FakeReply{200, f.wrap(items, kMeta)});
  auto r = call(f.list, {{"params", ""}});
  ASSERT_TRUE(r.ok()) << f.list;
  EXPECT_EQ(ids_of(r->at("items")), (std::vector<std::string>{"", "r1"})) << f.list;
  EXPECT_EQ(ids(f.table), std::vector<std::string>{"r1"}) << f.list;
}

TEST_P(RecordLists, APageIsCachedWholeOrNotAtAll) {
  const Family& f = GetParam();
  // The trigger lets "r1" in and aborts the insert of "bad" after it. Rows stored one by one
  // without a common transaction would leave "r1" behind, and the empty table at the end rules
  // that out.
  exec("CREATE TRIGGER refuse_" + f.table + " BEFORE INSERT ON " + f.table +
       " WHEN NEW.id = 'bad' BEGIN SELECT RAISE(ABORT, 'no'); END");
  std::string items =
      json::array({f.record("r1", "2024-01-01 00:00:00"), f.record("bad", "2024-01-02 00:00:00")}).dump();
  server->on("GET", f.path, FakeReply{200, f.wrap(items, kMeta)});
  auto r = call(f.list, {{"params", ""}});
  // A failed cache write does not fail the list. The caller still gets the server's page, with the
  // very record the table refused.
  ASSERT_TRUE(r.ok()) << f.list;
  EXPECT_EQ(ids_of(r->at("items")), (std::vector<std::string>{"r1", "bad"}));
  EXPECT_TRUE(ids(f.table).empty()) << f.list;
}

TEST_P(RecordLists, ParamsGoToTheServerUnchangedAndTheCacheIgnoresThem) {
  sign_in("tok-7");
  const Family& f = GetParam();
  // The rows go in as old, new, mid, and by id they would sort as mid, new, old. The expected new,
  // mid, old can therefore only come from sorting by date, newest first.
  exec(f.insert_row("old", "2023-01-01 00:00:00"));
  exec(f.insert_row("new", "2024-06-01 00:00:00"));
  exec(f.insert_row("mid", "2024-01-01 00:00:00"));
  // The 503 sends the list to the cache, so one call shows both what the server was sent and what
  // the cache made of the same params.
  server->on("GET", f.path, FakeReply{503, ""});
  auto r = call(f.list, {{"params", "condition=rusak_berat&search=kipas+angin&page=3"}});
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(ids_of(r->at("items")), (std::vector<std::string>{"new", "mid", "old"})) << f.list;
  // The params asked for page 3 and a filter, yet all three rows come back as page 1 of 1.
  EXPECT_EQ(r->at("meta"), json::parse(R"({"current_page":1,"last_page":1,"total":3})"));
  auto sent = server->requests_to(f.path);
  ASSERT_EQ(sent.size(), 1u);
  // The params follow the `?` exactly as given. Encoding them again would turn the `+` into `%2B`
  // and change the search.
  EXPECT_EQ(sent[0].target, f.path + "?condition=rusak_berat&search=kipas+angin&page=3");
  EXPECT_EQ(sent[0].header("authorization"), "Bearer tok-7");
  // The request made above is forgotten here, so the empty check at the end speaks only for the
  // two malformed calls.
  server->clear();

  // A missing key is an error and is not read as empty params. It is refused before anything is
  // sent or the cache is asked, and so is a number in its place below.
  auto missing = call(f.list, json::object());
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error_text().find("invalid args `params` for command `" + f.list + "`"), std::string::npos)
      << missing.error_text();
  EXPECT_FALSE(call(f.list, {{"params", 3}}).ok());
  EXPECT_TRUE(server->requests().empty());
}

TEST_P(RecordLists, OfflineAnEmptyCacheAnswersAnEmptyPage) {
  server->stop();
  const Family& f = GetParam();
  // Page 2 is asked for, but the cache's answer is page 1 of 1 even when it holds nothing. Being
  // offline with an empty cache is a success and not an error.
  auto r = call(f.list, {{"params", "page=2"}});
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(*r, json::parse(R"({"items":[],"meta":{"current_page":1,"last_page":1,"total":0}})"));
}

TEST_P(RecordLists, OfflineACachedRowComesBackAsTheServerSentIt) {
  const Family& f = GetParam();
  json record = f.record("x1", "2024-03-01 08:00:00");
  server->on("GET", f.path, FakeReply{200, f.wrap(json::array({record}).dump(), kMeta)});
  // This call is made only to fill the cache from the server's reply. The offline call below can
  // then get the record from the table alone, so every field has to survive being stored and read
  // back.
  ASSERT_TRUE(call(f.list, {{"params", ""}}).ok());
  server->stop();
  auto offline = call(f.list, {{"params", ""}});
  ASSERT_TRUE(offline.ok()) << offline.error_text();
  EXPECT_EQ(offline->at("items"), json::array({record}));
}

// A host started without its cache database.
class RecordsWithoutDatabase : public RecordsTest {
 protected:
  void SetUp() override {
    // The flag has to be set before the base `SetUp` runs, so that the start is left to this
    // class, which then starts the host with `false` for no database.
    defer_start = true;
    RecordsTest::SetUp();
    start_host(false);
  }
};

TEST_P(RecordsWithoutDatabase, AServerPageIsStillAnsweredAndAFailureSaysDatabaseNotFound) {
  const Family& f = GetParam();
  std::string items = json::array({f.record("r1", "2024-01-01 00:00:00")}).dump();
  server->on("GET", f.path, FakeReply{200, f.wrap(items, kMeta)});
  auto good = call(f.list, {{"params", ""}});
  ASSERT_TRUE(good.ok()) << good.error_text();
  // The page cannot be stored without a database, and the list answers it all the same.
  EXPECT_EQ(ids_of(good->at("items")), std::vector<std::string>{"r1"});

  // With a database this 500 would give the cached rows. Here there is nothing to fall back to,
  // and the error names the missing database and not the server's status.
  server->on("GET", f.path, FakeReply{500, ""});
  auto bad = call(f.list, {{"params", ""}});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error_text(), "Database not found");
}

class RecordChanges : public RecordsTest {};

// The three changes of a family as requests for the shared status checks. The id goes into the
// path, as in `f.path + "/k1"`, and the failure texts are built from the family's noun, so no
// family needs a table of its own.
std::vector<OneRequest> members(const Family& f) {
  json data = {{"title", "x"}};
  return {
      {f.create, {{"data", data}}, "POST", f.path, "Gagal membuat " + f.noun},
      {f.update, {{"id", "k1"}, {"data", data}}, "PUT", f.path + "/k1", "Gagal memperbarui " + f.noun},
      {f.remove, {{"id", "k1"}}, "DELETE", f.path + "/k1", "Gagal menghapus " + f.noun},
  };
}

TEST_P(RecordChanges, StatusDecidesTheOutcomeOfEveryMember) {
  sign_in("tok-1");
  const Family& f = GetParam();
  for (const auto& m : members(f)) {
    // This plays the whole status table and leaves its requests recorded, so `sent.back()` below
    // is the request of the table's last row.
    expect_status_outcomes(m, "tok-1");
    auto sent = server->requests_to(m.path);
    ASSERT_FALSE(sent.empty()) << m.command;
    if (m.method == "DELETE") {
      // A delete is told by its path alone and carries no body.
      EXPECT_TRUE(sent.back().body.empty());
    } else {
      // The body is the `data` argument itself, without a wrapper around it and without the id.
      EXPECT_EQ(json::parse(sent.back().body), m.args.at("data"));
      EXPECT_EQ(sent.back().content_type, "application/json");
    }
    // Update and delete share the path ending in "/k1". Without the clear, the update's requests
    // would satisfy the check that the delete sent one.
    server->clear();
  }
  // A 401 is an ordinary failure here: the session stays.
  EXPECT_TRUE(read_secure_bin().contains("auth_token"));
}

TEST_P(RecordChanges, AnUnreachableServerAnswersTheClientTextAndLeavesTheCache) {
  const Family& f = GetParam();
  // The row has the id that update and delete name, so a change made to the cache without the
  // server's answer would show in the table.
  exec(f.insert_row("k1", "2024-01-01 00:00:00"));
  expect_client_text_when_unreachable(members(f));
  EXPECT_EQ(ids(f.table), std::vector<std::string>{"k1"});
}

TEST_P(RecordChanges, TheReplysRecordIsCachedWhenItReadsAndTheWholeReplyIsAnswered) {
  // `cached` is the whole table after the call. "k1" is there beforehand, so a lone "k1" means
  // that nothing was stored.
  struct CacheCase {
    const char* name;
    std::string command;  // "create" or "update"
    json reply;
    std::vector<std::string> cached;
  };
  const Family& f = GetParam();
  json record = f.record("n1", "2024-02-02 09:00:00");
  json other = f.record("n2", "2024-02-02 09:00:00");
  json nameless = record;
  // The required field is `title` for the agenda and `item_name` for any other noun. Erasing a key
  // that is absent does nothing, so a family with neither would keep a complete record here and
  // fail the case that expects it not to be cached.
  nameless.erase(f.noun == "agenda" ? "title" : "item_name");
  json id_less = f.record("", "2024-02-02 09:00:00");
  // All these replies come with status 200 and are answered whole, and only the cache step
  // differs. A record is looked for under `data` or as the reply itself, and one that does not
  // read or has no id is passed over without an error. In the last row the update of "k1" is
  // answered with "n2": that row is added and "k1" is left as it was.
  const CacheCase cases[] = {
      {"data beside a message", "create", {{"message", "ok"}, {"data", record}}, {"k1", "n1"}},
      {"the bare record", "create", record, {"k1", "n1"}},
      {"data null", "create", {{"data", nullptr}}, {"k1"}},
      {"data lacks a required field", "create", {{"data", nameless}}, {"k1"}},
      {"a record without id", "create", {{"data", id_less}}, {"k1"}},
      {"a bare message", "update", {{"message", "ok"}}, {"k1"}},
      {"the reply's id, not the argument's", "update", {{"data", other}}, {"k1", "n2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(f.noun + ": " + c.name);
    exec("DELETE FROM " + f.table);
    exec(f.insert_row("k1", "2024-01-01 00:00:00"));
    // `command` holds a role and not a command's name, because the names differ from family to
    // family.
    bool create = c.command == "create";
    server->on(create ? "POST" : "PUT", create ? f.path : f.path + "/k1", FakeReply{200, c.reply.dump()});
    // The `data` sent is not a record, so a row that appears in the table can only have come from
    // the reply.
    json args = create ? json{{"data", {{"x", 1}}}} : json{{"id", "k1"}, {"data", {{"x", 1}}}};
    auto r = call(create ? f.create : f.update, args);
    ASSERT_TRUE(r.ok()) << r.error_text();
    EXPECT_EQ(*r, c.reply);
    EXPECT_EQ(ids(f.table), c.cached);
  }
  // The cached row is the reply's record, read back as the list's offline answer gives it.
  server->on("GET", f.path, FakeReply{500, ""});
  // "k1" goes as well, so the offline list below holds the created record alone.
  exec("DELETE FROM " + f.table);
  server->on("POST", f.path, FakeReply{201, json{{"data", record}}.dump()});
  ASSERT_TRUE(call(f.create, {{"data", json::object()}}).ok());
  auto offline = call(f.list, {{"params", ""}});
  ASSERT_TRUE(offline.ok());
  EXPECT_EQ(offline->at("items"), json::array({record}));
}

TEST_P(RecordChanges, ADeleteRemovesTheRowOnlyAfterTheServerAgreed) {
  const Family& f = GetParam();
  exec(f.insert_row("k1", "2024-01-01 00:00:00"));
  // The refused delete comes first, while the row exists. A command that cleared the cache before
  // asking the server would lose the row here.
  server->on("DELETE", f.path + "/k1", FakeReply{500, "{}"});
  EXPECT_FALSE(call(f.remove, {{"id", "k1"}}).ok());
  EXPECT_EQ(ids(f.table), std::vector<std::string>{"k1"});
  server->on("DELETE", f.path + "/k1", FakeReply{204, ""});
  auto r = call(f.remove, {{"id", "k1"}});
  ASSERT_TRUE(r.ok()) << r.error_text();
  // A 204 has no body, which is answered as an empty JSON string and not as null.
  EXPECT_EQ(*r, json(""));
  EXPECT_TRUE(ids(f.table).empty());
  server->on("DELETE", f.path + "/none", FakeReply{200, "{}"});
  EXPECT_TRUE(call(f.remove, {{"id", "none"}}).ok()) << "no row to delete is no error";
}

TEST_P(RecordChanges, IdsTravelAsOnePathSegmentAndAnEmptyIdIsRefusedBeforeSending) {
  // Each id with the segment it must become. Left as they are, `/` would split the id, `?` would
  // begin a query and `#` would cut the rest off. The dot is encoded too, so ".." cannot stand as
  // a step up from `f.path`. Letters, digits, `-`, `_` and `~` pass unchanged.
  const std::pair<std::string, std::string> ids_sent[] = {
      {"a/b?c#d", "a%2Fb%3Fc%23d"},   {"..", "%2E%2E"},     {"../users/1", "%2E%2E%2Fusers%2F1"},
      {"id 7&x=1", "id%207%26x%3D1"}, {"Ab-9_~", "Ab-9_~"},
  };
  // Every path gets a 200, so a wrongly built segment shows in the comparison of targets and not
  // as a failed call.
  server->otherwise(FakeReply{200, "{}"});
  const Family& f = GetParam();
  for (const auto& [id, segment] : ids_sent) {
    // Forgetting the last id's requests keeps the count at two: the update first, then the delete.
    server->clear();
    ASSERT_TRUE(call(f.update, {{"id", id}, {"data", json::object()}}).ok()) << id;
    ASSERT_TRUE(call(f.remove, {{"id", id}}).ok()) << id;
    auto sent = server->requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].target, f.path + "/" + segment);
    EXPECT_EQ(sent[1].target, f.path + "/" + segment);
  }
  server->clear();
  // An empty id would leave just `f.path` and a slash, which names no record. Both commands get
  // the same arguments, and the `data` that a delete has no use for does not change the error.
  for (const auto& command : {f.update, f.remove}) {
    auto r = call(command, {{"id", ""}, {"data", json::object()}});
    ASSERT_FALSE(r.ok()) << command;
    EXPECT_EQ(r.error_text(), "ID " + f.noun + " tidak boleh kosong");
    auto refused = call(command, {{"id", 7}, {"data", json::object()}});
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error_text().find("invalid args `id`"), std::string::npos) << refused.error_text();
  }
  EXPECT_FALSE(call(f.create, json::object()).ok()) << "data is required";
  EXPECT_TRUE(server->requests().empty());
}

TEST_P(RecordChanges, WithoutATokenNoAuthorizationIsSent) {
  server->otherwise(FakeReply{200, "{}"});
  const Family& f = GetParam();
  // The key must be present, but its value may be null, which is sent as the four letters `null`.
  // Leaving the key out is refused, as the test above shows.
  ASSERT_TRUE(call(f.create, {{"data", nullptr}}).ok());
  auto sent = server->requests_to(f.path);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_FALSE(sent[0].has_header("authorization"));
  EXPECT_EQ(sent[0].body, "null");
  server->clear();
}

TEST_P(RecordsWithoutDatabase, ChangesStillAnswerTheServer) {
  const Family& f = GetParam();
  // The reply holds a record fit for the cache, so the missing database is met after the server
  // has agreed. The change must still be answered with the whole reply.
  json reply = {{"data", f.record("n1", "2024-01-01 00:00:00")}};
  server->otherwise(FakeReply{200, reply.dump()});
  for (const auto& m : members(f)) {
    auto r = call(m.command, m.args);
    ASSERT_TRUE(r.ok()) << m.command << ": " << r.error_text();
    EXPECT_EQ(*r, reply);
  }
}

}  // namespace
}  // namespace sorvek::testing

// Runs every suite above for one family, under the prefix `name`.
#define SORVEK_RECORD_FAMILY_SUITES(name, family)                                    \
  INSTANTIATE_TEST_SUITE_P(name, RecordLists, ::testing::Values(family));            \
  INSTANTIATE_TEST_SUITE_P(name, RecordsWithoutDatabase, ::testing::Values(family)); \
  INSTANTIATE_TEST_SUITE_P(name, RecordChanges, ::testing::Values(family))
