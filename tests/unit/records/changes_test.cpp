// create, update and delete of both families: status → outcome, the cache step, and ids.
#include "records_fixture.h"

namespace sorvek::testing {
namespace {

// Drives the create, update and delete commands of both record families against a fake HTTP server
// and checks what belongs together: the caller's answer, the request that went out and the ids
// left in the cache table. Tests loop over families(), and where all three commands should act
// alike also over members(), so one table of cases serves both families. A test programs a reply
// with server->on or server->otherwise, runs call, then reads the recorded requests or
// ids(f.table). Requests and rows outlive a loop turn, so the loops clear them where the next turn
// counts them.
class RecordChanges : public RecordsTest {};

struct Member {
  std::string command;
  json args;
  std::string method;
  std::string target;
  std::string failure;  // the text before " ({status}): {body}"
};

// Update and delete name the id k1, the same id the cache tests insert as a row, so a wrong cache
// step would show. The failure text is only a prefix: for agenda, a 404 with body {} on create is
// expected as "Gagal membuat agenda (404 Not Found): {}".
std::vector<Member> members(const Family& f) {
  json data = {{"title", "x"}};
  return {
      {f.create, {{"data", data}}, "POST", f.path, "Gagal membuat " + f.noun},
      {f.update, {{"id", "k1"}, {"data", data}}, "PUT", f.path + "/k1", "Gagal memperbarui " + f.noun},
      {f.remove, {{"id", "k1"}}, "DELETE", f.path + "/k1", "Gagal menghapus " + f.noun},
  };
}

TEST_F(RecordChanges, StatusDecidesTheOutcomeOfEveryMember) {
  // 100000 opening brackets and as many closing ones are well-formed JSON, so only the depth can
  // make the reader give up. Brackets need no escape in JSON text, so the expected answer is the
  // same string between two quotes.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  struct StatusCase {
    int status;
    std::string body;
    std::string content_type;
    bool ok;
    std::string tail;  // the failure after its action text, or the answer as JSON text
  };
  // An empty or unparsable body counts as a string and shows up quoted and escaped. A parsed body
  // is dumped again with its keys sorted, which is why the 422 case sends "message" first but
  // expects "errors" first.
  const StatusCase cases[] = {
      {200, R"({"message":"ok"})", "application/json", true, R"({"message":"ok"})"},
      {201, "", "text/plain", true, R"("")"},
      {204, "", "text/plain", true, R"("")"},
      {401, "", "text/plain", false, R"( (401 Unauthorized): "")"},
      {404, "{}", "application/json", false, R"( (404 Not Found): {})"},
      {413, "", "text/plain", false, R"( (413 Payload Too Large): "")"},
      {422, R"({"message":"Data tidak valid","errors":{"title":["wajib"]}})", "application/json", false,
       R"( (422 Unprocessable Entity): {"errors":{"title":["wajib"]},"message":"Data tidak valid"})"},
      {500, "<html>\"mati\"</html>", "text/html", false, R"( (500 Internal Server Error): "<html>\"mati\"</html>")"},
      {599, "", "text/plain", false, R"( (599 <unknown status code>): "")"},
      {200, "<html><body>Maaf</body></html>", "text/html", true, R"("<html><body>Maaf</body></html>")"},
      // Nested past the reader's bound: taken as text like any body that does not parse.
      {201, deep, "application/json", true, "\"" + deep + "\""},
      {500, deep, "application/json", false, " (500 Internal Server Error): \"" + deep + "\""},
  };
  sign_in("tok-1");
  for (const auto& f : families()) {
    for (const auto& m : members(f)) {
      for (const auto& c : cases) {
        SCOPED_TRACE(m.command + " " + std::to_string(c.status));
        // The same method and target get a new reply on each turn; the test relies on the latest
        // one being served.
        server->on(m.method, m.target, FakeReply{c.status, c.body, c.content_type});
        auto r = call(m.command, m.args);
        ASSERT_EQ(r.ok(), c.ok) << (r.ok() ? r->dump() : r.error_text());
        // A success is compared with the tail alone, a failure with the action text put before it.
        // The assertion above must come first, because it settles which side of the result exists
        // to be read.
        EXPECT_EQ(c.ok ? r->dump() : r.error_text(), c.ok ? c.tail : m.failure + c.tail);
      }
      auto sent = server->requests_to(m.target);
      ASSERT_FALSE(sent.empty()) << m.command;
      EXPECT_EQ(sent.back().method, m.method);
      EXPECT_EQ(sent.back().header("authorization"), "Bearer tok-1");
      if (m.method == "DELETE") {
        EXPECT_TRUE(sent.back().body.empty());
      } else {
        // Only the value of "data" travels, without its wrapper and without the id. Comparing
        // parsed JSON keeps key order and spacing out of the check.
        EXPECT_EQ(json::parse(sent.back().body), m.args.at("data"));
        EXPECT_EQ(sent.back().content_type, "application/json");
      }
      server->clear();
    }
  }
  // A 401 is an ordinary failure here: the session stays.
  EXPECT_TRUE(read_secure_bin().contains("auth_token"));
}

TEST_F(RecordChanges, AnUnreachableServerAnswersTheClientTextAndLeavesTheCache) {
  for (const auto& f : families()) exec(f.insert_row("k1", "2024-01-01 00:00:00"));
  // The base URL is taken while the server still runs, because the expected error texts need it
  // after the stop.
  const std::string base = server->base_url();
  server->stop();
  for (const auto& f : families()) {
    for (const auto& m : members(f)) {
      auto r = call(m.command, m.args);
      ASSERT_FALSE(r.ok()) << m.command;
      // The target starts with "/api" and the base URL already ends with it, so four characters
      // are cut: "/api/agenda/k1" leaves "/agenda/k1" to append.
      EXPECT_EQ(r.error_text(), "error sending request for url (" + base + m.target.substr(4) + ")");
    }
    // Checked after all three commands failed: create and update added no row and delete took none
    // away.
    EXPECT_EQ(ids(f.table), std::vector<std::string>{"k1"});
  }
}

TEST_F(RecordChanges, TheReplysRecordIsCachedWhenItReadsAndTheWholeReplyIsAnswered) {
  struct CacheCase {
    const char* name;
    std::string command;  // "create" or "update"
    json reply;
    std::vector<std::string> cached;
  };
  for (const auto& f : families()) {
    json record = f.record("n1", "2024-02-02 09:00:00");
    json other = f.record("n2", "2024-02-02 09:00:00");
    json nameless = record;
    // Each family has its own required field, so the record is spoiled by removing the one that
    // its family cannot do without.
    nameless.erase(f.noun == "agenda" ? "title" : "item_name");
    json id_less = f.record("", "2024-02-02 09:00:00");
    // Each case starts from the row k1, so "cached" shows exactly what the reply added. In the
    // last case the argument says k1 but the reply's record says n2: n2 is stored and k1 stays.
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
      // Without this reset the n1 stored by the first case would still be there when "data null"
      // expects k1 alone.
      exec("DELETE FROM " + f.table);
      exec(f.insert_row("k1", "2024-01-01 00:00:00"));
      bool create = c.command == "create";
      server->on(create ? "POST" : "PUT", create ? f.path : f.path + "/k1", FakeReply{200, c.reply.dump()});
      // The data sent holds only "x", which is no part of a record, so a cached row can only have
      // been built from the reply.
      json args = create ? json{{"data", {{"x", 1}}}} : json{{"id", "k1"}, {"data", {{"x", 1}}}};
      auto r = call(create ? f.create : f.update, args);
      ASSERT_TRUE(r.ok()) << r.error_text();
      EXPECT_EQ(*r, c.reply);
      EXPECT_EQ(ids(f.table), c.cached);
    }
    // The cached row is the reply's record, read back as the list's offline answer gives it.
    server->on("GET", f.path, FakeReply{500, ""});
    exec("DELETE FROM " + f.table);
    server->on("POST", f.path, FakeReply{201, json{{"data", record}}.dump()});
    ASSERT_TRUE(call(f.create, {{"data", json::object()}}).ok());
    auto offline = call(f.list, {{"params", ""}});
    ASSERT_TRUE(offline.ok());
    EXPECT_EQ(offline->at("items"), json::array({record}));
  }
}

TEST_F(RecordChanges, ADeleteRemovesTheRowOnlyAfterTheServerAgreed) {
  for (const auto& f : families()) {
    exec(f.insert_row("k1", "2024-01-01 00:00:00"));
    server->on("DELETE", f.path + "/k1", FakeReply{500, "{}"});
    EXPECT_FALSE(call(f.remove, {{"id", "k1"}}).ok());
    EXPECT_EQ(ids(f.table), std::vector<std::string>{"k1"});
    server->on("DELETE", f.path + "/k1", FakeReply{204, ""});
    auto r = call(f.remove, {{"id", "k1"}});
    ASSERT_TRUE(r.ok()) << r.error_text();
    // The 204 has no body, and the answer is then a JSON empty string, not null.
    EXPECT_EQ(*r, json(""));
    EXPECT_TRUE(ids(f.table).empty());
    server->on("DELETE", f.path + "/none", FakeReply{200, "{}"});
    EXPECT_TRUE(call(f.remove, {{"id", "none"}}).ok()) << "no row to delete is no error";
  }
}

TEST_F(RecordChanges, IdsTravelAsOnePathSegmentAndAnEmptyIdIsRefusedBeforeSending) {
  // Letters, digits, "-", "_" and "~" pass as they are; dots are encoded too, since a plain ".."
  // would be a step up in the path. An open "/" would add a segment, "?" start a query and "#" a
  // fragment.
  const std::pair<std::string, std::string> ids_sent[] = {
      {"a/b?c#d", "a%2Fb%3Fc%23d"},   {"..", "%2E%2E"},     {"../users/1", "%2E%2E%2Fusers%2F1"},
      {"id 7&x=1", "id%207%26x%3D1"}, {"Ab-9_~", "Ab-9_~"},
  };
  server->otherwise(FakeReply{200, "{}"});
  for (const auto& f : families()) {
    for (const auto& [id, segment] : ids_sent) {
      // Clearing for each id leaves exactly two requests to count: the update first, then the
      // delete.
      server->clear();
      ASSERT_TRUE(call(f.update, {{"id", id}, {"data", json::object()}}).ok()) << id;
      ASSERT_TRUE(call(f.remove, {{"id", id}}).ok()) << id;
      auto sent = server->requests();
      ASSERT_EQ(sent.size(), 2u);
      EXPECT_EQ(sent[0].target, f.path + "/" + segment);
      EXPECT_EQ(sent[1].target, f.path + "/" + segment);
    }
    server->clear();
    for (const auto& command : {f.update, f.remove}) {
      auto r = call(command, {{"id", ""}, {"data", json::object()}});
      ASSERT_FALSE(r.ok()) << command;
      EXPECT_EQ(r.error_text(), "ID " + f.noun + " tidak boleh kosong");
      // A number is refused as an argument of the wrong type, with another text than the empty
      // string gets.
      auto refused = call(command, {{"id", 7}, {"data", json::object()}});
      ASSERT_FALSE(refused.ok());
      EXPECT_NE(refused.error_text().find("invalid args `id`"), std::string::npos) << refused.error_text();
    }
    EXPECT_FALSE(call(f.create, json::object()).ok()) << "data is required";
    // Covers all five refused calls of this family: two each for update and delete, and the create
    // without data.
    EXPECT_TRUE(server->requests().empty());
  }
}

TEST_F(RecordChanges, WithoutATokenNoAuthorizationIsSent) {
  server->otherwise(FakeReply{200, "{}"});
  for (const auto& f : families()) {
    // A null is a value that was given, so it is sent as the body "null"; leaving "data" out is
    // refused instead.
    ASSERT_TRUE(call(f.create, {{"data", nullptr}}).ok());
    auto sent = server->requests_to(f.path);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sent[0].has_header("authorization"));
    EXPECT_EQ(sent[0].body, "null");
    server->clear();
  }
}

class RecordChangesWithoutDatabase : public RecordsTest {
 protected:
  // defer_start has to be set before the base SetUp runs, so that the host is started here, by
  // start_host(false), without a database.
  void SetUp() override {
    defer_start = true;
    RecordsTest::SetUp();
    start_host(false);
  }
};

TEST_F(RecordChangesWithoutDatabase, ChangesStillAnswerTheServer) {
  for (const auto& f : families()) {
    // The reply carries a complete record that would be cached if there were a database; having
    // nowhere to store it must not alter the answer.
    json reply = {{"data", f.record("n1", "2024-01-01 00:00:00")}};
    server->otherwise(FakeReply{200, reply.dump()});
    for (const auto& m : members(f)) {
      auto r = call(m.command, m.args);
      ASSERT_TRUE(r.ok()) << m.command << ": " << r.error_text();
      EXPECT_EQ(*r, reply);
    }
  }
}

}  // namespace
}  // namespace sorvek::testing
