// Create, update, record and delete: status → outcome per command family, and what each leaves in
// the cache.
#include "zakat_fixture.h"

namespace sorvek::testing {
namespace {

class ZakatWrites : public ZakatTest {};

// One row per write command: its arguments, the request it must send and its failure text. The id
// in the arguments reappears as the last path segment, so the two must be changed together. The
// list is static, which keeps the returned reference valid across tests.
const std::vector<OneRequest>& members() {
  static const std::vector<OneRequest> list = {
      {"create_muzakki", {{"data", {{"name", "A"}}}}, "POST", "/api/zakat/muzakki", "Gagal membuat muzakki"},
      {"update_muzakki",
       {{"id", "m1"}, {"data", {{"name", "A"}}}},
       "PUT",
       "/api/zakat/muzakki/m1",
       "Gagal memperbarui muzakki"},
      {"create_mustahiq", {{"data", {{"name", "A"}}}}, "POST", "/api/zakat/mustahiq", "Gagal membuat mustahiq"},
      {"update_mustahiq",
       {{"id", "s1"}, {"data", {{"name", "A"}}}},
       "PUT",
       "/api/zakat/mustahiq/s1",
       "Gagal memperbarui mustahiq"},
      {"delete_muzakki", {{"id", "m1"}}, "DELETE", "/api/zakat/muzakki/m1", "Gagal menghapus muzakki"},
      {"delete_mustahiq", {{"id", "s1"}}, "DELETE", "/api/zakat/mustahiq/s1", "Gagal menghapus mustahiq"},
      {"delete_zakat_receipt",
       {{"id", "r1"}},
       "DELETE",
       "/api/zakat/penerimaan/r1",
       "Gagal menghapus penerimaan zakat"},
      {"delete_zakat_distribution",
       {{"id", "d1"}},
       "DELETE",
       "/api/zakat/penyaluran/d1",
       "Gagal menghapus penyaluran zakat"},
      {"create_zakat_receipt", {{"data", {{"amount", 1}}}}, "POST", "/api/zakat/penerimaan", "Gagal mencatat zakat"},
      {"create_zakat_distribution",
       {{"data", {{"amount", 1}}}},
       "POST",
       "/api/zakat/penyaluran",
       "Gagal mencatat penyaluran zakat"},
  };
  return list;
}

TEST_F(ZakatWrites, StatusDecidesTheOutcomeOfEveryMember) {
  sign_in("tok-1");
  for (const auto& m : members()) {
    expect_status_outcomes(m, "tok-1");
    // Drops the recorded requests so that the next command is judged on its own.
    server->clear();
  }
  // A 401 here is an ordinary failure: the session stays.
  EXPECT_TRUE(read_secure_bin().contains("auth_token"));
}

TEST_F(ZakatWrites, AnUnreachableServerAnswersTheClientTextAlone) { expect_client_text_when_unreachable(members()); }

// Reserved characters are percent-encoded, so "a/b?c#d" stays one segment, a%2Fb%3Fc%23d, instead
// of adding a path level, a query and a fragment. Dots are encoded too, which keeps ".." from
// being sent as a step up the path; letters, digits, "-", "_" and "~" pass unchanged.
TEST_F(ZakatWrites, IdsTravelAsOnePathSegmentAndAnEmptyIdIsRefusedBeforeSending) {
  struct IdCase {
    std::string id;
    std::string target;
  };
  const IdCase ids[] = {
      {"a/b?c#d", "/api/zakat/muzakki/a%2Fb%3Fc%23d"},
      {"..", "/api/zakat/muzakki/%2E%2E"},
      {"../../auth/logout", "/api/zakat/muzakki/%2E%2E%2F%2E%2E%2Fauth%2Flogout"},
      {"id 7&x=1", "/api/zakat/muzakki/id%207%26x%3D1"},
      {"Ab-9_~", "/api/zakat/muzakki/Ab-9_~"},
  };
  server->otherwise(FakeReply{200, "{}"});
  for (const auto& c : ids) {
    // Clears the recorded requests but must leave the fallback reply in place, since each pass
    // still expects two successes.
    server->clear();
    ASSERT_TRUE(call("update_muzakki", {{"id", c.id}, {"data", json::object()}}).ok()) << c.id;
    ASSERT_TRUE(call("delete_muzakki", {{"id", c.id}}).ok()) << c.id;
    auto sent = server->requests();
    // Guards the indexing below, where the first request is the update and the second the delete.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].target, c.target);
    EXPECT_EQ(sent[1].target, c.target);
  }

  // Starts the record from nothing, so the checks for no requests further down cover just the
  // refused calls.
  server->clear();
  const std::pair<std::string, std::string> empties[] = {
      {"update_muzakki", "ID muzakki tidak boleh kosong"},
      {"update_mustahiq", "ID mustahiq tidak boleh kosong"},
      {"delete_muzakki", "ID muzakki tidak boleh kosong"},
      {"delete_mustahiq", "ID mustahiq tidak boleh kosong"},
      {"delete_zakat_receipt", "ID penerimaan zakat tidak boleh kosong"},
      {"delete_zakat_distribution", "ID penyaluran zakat tidak boleh kosong"},
  };
  for (const auto& [command, text] : empties) {
    // The delete commands are handed a data member as well and still answer with their empty-id
    // text, so one argument object serves both kinds.
    auto r = call(command, {{"id", ""}, {"data", json::object()}});
    ASSERT_FALSE(r.ok()) << command;
    EXPECT_EQ(r.error_text(), text);
  }
  EXPECT_TRUE(server->requests().empty());

  // A wrong kind of argument fails while the arguments are read, so the answer is the general
  // argument message and not the command's own id text.
  auto numeric = call("update_muzakki", {{"id", 5}, {"data", json::object()}});
  EXPECT_EQ(numeric.error_text(),
            "invalid args `id` for command `update_muzakki`: invalid type: integer `5`, expected a string");
  auto no_data = call("create_zakat_receipt", json::object());
  EXPECT_EQ(no_data.error_text(),
            "invalid args `data` for command `create_zakat_receipt`: command create_zakat_receipt missing required "
            "key data");
  // An id whose URL the client will not build: the refusal says which URL (its start) and why.
  auto huge = call("delete_muzakki", {{"id", std::string(10u << 20, 'a')}});
  const std::string start = server->base_url() + "/zakat/muzakki/";
  // The message quotes the first 200 characters of the URL and then an ellipsis. With a start of
  // 40 characters, 160 letters follow; a start longer than 200 would make the unsigned subtraction
  // wrap.
  EXPECT_EQ(huge.error_text(), "builder error for url (" + start + std::string(200 - start.size(), 'a') +
                                   "\u2026): the URL is longer than 8000000 bytes");
  EXPECT_TRUE(server->requests().empty());
}

// A null data member is present and travels as the body "null", unlike a missing one, which is
// refused. Keys are sorted at each depth while array order is kept, so z before a in the input
// becomes a before z in the body.
TEST_F(ZakatWrites, TheBodyIsTheDataAsCompactJsonInKeyOrder) {
  server->otherwise(FakeReply{201, "{}"});
  ASSERT_TRUE(call("create_mustahiq", {{"data", nullptr}}).ok());
  ASSERT_TRUE(call("create_zakat_receipt", {{"data", json::parse(R"({"z":1,"a":{"y":2,"b":[1,"x"]}})")}}).ok());
  auto sent = server->requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].body, "null");
  EXPECT_EQ(sent[0].content_type, "application/json");
  EXPECT_EQ(sent[1].body, R"({"a":{"b":[1,"x"],"y":2},"z":1})");
}

// An expected row is its column values joined by bars, with NULL spelled out; an empty list means
// that the save left no row.
struct SavedCase {
  const char* name;
  int status;
  std::string body;
  std::vector<std::string> cached;  // muzakki rows after the save
};

// The record is taken from the reply's data member or, in a bare reply, from the reply itself. A
// reply that cannot be read as a record, or whose id comes out empty, is not cached, yet the
// command still succeeds because the server accepted the save. In the bare case the missing
// jenis_kelamin becomes empty text, the missing count 0 and the missing optional fields NULL.
TEST_F(ZakatWrites, ASavedRecordIsCachedWhenItCanBeReadAndHasAnId) {
  const SavedCase cases[] = {
      {"record under data beside a message",
       201,
       R"({"message":"ok","data":{"id":"m1","name":"Ahmad","jenis_kelamin":"L","jumlah_tanggungan":3,"phone":"08",
           "is_active":true,"created_at":"2024-05-01"}})",
       {"m1|Ahmad|L|3|08|NULL|NULL|NULL|1|2024-05-01"}},
      {"bare record", 200, R"({"id":"m1","name":"Ahmad","is_active":5})", {"m1|Ahmad||0|NULL|NULL|NULL|NULL|5|NULL"}},
      {"empty body", 200, "", {}},
      {"data null", 200, R"({"data":null})", {}},
      {"record value a text", 200, R"({"data":"m1"})", {}},
      {"numeric id", 200, R"({"id":1,"name":"A"})", {}},
      {"null name", 200, R"({"id":"m1","name":null})", {}},
      {"no id at all", 200, R"({"message":"ok"})", {}},
      {"failure status", 422, R"({"id":"m1","name":"Ahmad"})", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the table so that a row left by the previous case cannot pass for one written by
    // this case.
    exec("DELETE FROM muzakki");
    server->on("POST", "/api/zakat/muzakki", FakeReply{c.status, c.body});
    auto r = call("create_muzakki", {{"data", {{"name", "Ahmad"}}}});
    EXPECT_EQ(r.ok(), c.status < 300);
    // An empty body is not valid JSON, and parsing it here would throw.
    if (r.ok() && !c.body.empty()) {
      // The caller gets the whole reply, message and wrapper included, although just the record
      // inside it is cached.
      EXPECT_EQ(*r, json::parse(c.body));
    }
    // Selecting all columns ties the expected text to the table's column order.
    EXPECT_EQ(rows("SELECT * FROM muzakki"), c.cached);
  }

  // An update replaces the whole row: a reply without created_at clears it.
  exec("INSERT OR REPLACE INTO muzakki (id, name, jenis_kelamin, created_at) VALUES ('m1','Old','L','2020-01-01')");
  server->on("PUT", "/api/zakat/muzakki/m1", FakeReply{200, R"({"data":{"id":"m1","name":"New"}})"});
  ASSERT_TRUE(call("update_muzakki", {{"id", "m1"}, {"data", json::object()}}).ok());
  // Both fields are missing from the reply, but is_active is stored as 1 while created_at stays
  // NULL.
  EXPECT_EQ(rows("SELECT name, created_at, is_active FROM muzakki"), std::vector<std::string>{"New|NULL|1"});

  server->on("PUT", "/api/zakat/mustahiq/s1",
             FakeReply{200, R"({"data":{"id":"s1","name":"Siti","ashnaf":"fakir","address":"Jl. Mawar"}})"});
  // No mustahiq was cached before this, so an update also has to insert a row that is not there
  // yet.
  ASSERT_TRUE(call("update_mustahiq", {{"id", "s1"}, {"data", json::object()}}).ok());
  EXPECT_EQ(rows("SELECT * FROM mustahiq"), std::vector<std::string>{"s1|Siti|fakir|Jl. Mawar|NULL|NULL"});
}

TEST_F(ZakatWrites, DeletesRemoveOnlyTheirOwnRowAfterTheServerConfirms) {
  exec("INSERT INTO muzakki (id, name) VALUES ('m1','A'), ('m2','B')");
  exec("INSERT INTO mustahiq (id, name, ashnaf) VALUES ('s1','A','fakir')");
  // The receipt shares its id with a muzakki, so a delete that reached the wrong table would show.
  exec("INSERT INTO zakat_receipts (id, donatur_name) VALUES ('r1','A'), ('m1','same id as a payer')");
  exec("INSERT INTO zakat_distributions (id, mustahiq_name) VALUES ('d1','A')");

  server->on("DELETE", "/api/zakat/muzakki/m1", FakeReply{404, "{}"});
  EXPECT_FALSE(call("delete_muzakki", {{"id", "m1"}}).ok());
  EXPECT_EQ(ids("muzakki"), (std::vector<std::string>{"m1", "m2"}));

  // Replaces the 404 reply for the same path; the refused delete above had to leave both rows in
  // place.
  server->on("DELETE", "/api/zakat/muzakki/m1", FakeReply{204, ""});
  auto r = call("delete_muzakki", {{"id", "m1"}});
  ASSERT_TRUE(r.ok());
  // A reply without a body is answered as an empty JSON string.
  EXPECT_EQ(*r, json(""));
  EXPECT_EQ(ids("muzakki"), std::vector<std::string>{"m2"});
  EXPECT_EQ(ids("zakat_receipts"), (std::vector<std::string>{"m1", "r1"}));

  server->otherwise(FakeReply{200, R"({"message":"deleted"})"});
  EXPECT_EQ(*call("delete_zakat_receipt", {{"id", "r1"}}), json::parse(R"({"message":"deleted"})"));
  EXPECT_EQ(ids("zakat_receipts"), std::vector<std::string>{"m1"});
  EXPECT_EQ(ids("zakat_distributions"), std::vector<std::string>{"d1"});
  ASSERT_TRUE(call("delete_zakat_distribution", {{"id", "d1"}}).ok());
  ASSERT_TRUE(call("delete_mustahiq", {{"id", "s1"}}).ok());
  // An id with no cached row is no error: the server's confirmation decides the outcome.
  ASSERT_TRUE(call("delete_mustahiq", {{"id", "not-cached"}}).ok());
  EXPECT_TRUE(ids("zakat_distributions").empty());
  EXPECT_TRUE(ids("mustahiq").empty());
  EXPECT_EQ(ids("muzakki"), std::vector<std::string>{"m2"});
}

// The reply carries an id, as a saved muzakki's would, but recording a receipt or distribution
// leaves both tables empty.
TEST_F(ZakatWrites, RecordingAnEntryWritesNoCache) {
  server->otherwise(FakeReply{201, R"({"data":{"id":"r9","transaction_no":"ZR-1"}})"});
  ASSERT_TRUE(call("create_zakat_receipt", {{"data", {{"amount", 5}}}}).ok());
  ASSERT_TRUE(call("create_zakat_distribution", {{"data", {{"amount", 5}}}}).ok());
  EXPECT_TRUE(ids("zakat_receipts").empty());
  EXPECT_TRUE(ids("zakat_distributions").empty());
}

class ZakatWritesWithoutDatabase : public ZakatTest {
 protected:
  void SetUp() override {
    // Set before the base SetUp so that it is already in force there; the host is then started by
    // the call below.
    defer_start = true;
    ZakatTest::SetUp();
    start_host(false);
  }
};

// The cache step must not turn a confirmed write into a failure when there is no database. The
// same reply serves creates, updates and deletes, and each must hand it back unchanged.
TEST_F(ZakatWritesWithoutDatabase, SavesAndDeletesStillAnswerTheServer) {
  server->otherwise(FakeReply{200, R"({"data":{"id":"m1","name":"A"}})"});
  for (const auto& m : members()) {
    auto r = call(m.command, m.args);
    ASSERT_TRUE(r.ok()) << m.command << ": " << r.error_text();
    EXPECT_EQ(*r, json::parse(R"({"data":{"id":"m1","name":"A"}})"));
  }
}

}  // namespace
}  // namespace sorvek::testing
