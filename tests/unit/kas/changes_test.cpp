// The month summary and the three changes (create, verify, delete): status → outcome, the reply →
// the cache, and the arguments refused before anything is sent.
#include <cctype>
#include <chrono>
#include <ctime>

#include "kas_fixture.h"

namespace sorvek::testing {
namespace {

// Runs the commands through the host against the fake server, then looks at three things: the
// returned value or error text, the requests the server recorded, and the rows left in
// kas_transactions.
class KasChanges : public KasTest {
 protected:
  // Both arguments are text because the command takes strings: the number 3 for the month is
  // refused before its range is looked at.
  Result<json> summary(const std::string& month = "3", const std::string& year = "2026") {
    return call("get_kas_summary", {{"month", month}, {"year", year}});
  }

  // kEntry cached as the list leaves it.
  void cache_full_entry() {
    // The row is seeded through the list command rather than by an INSERT, so the tests start from
    // what the client itself writes.
    server->on("GET", "/api/kas", FakeReply{200, json::array({kEntry}).dump()});
    ASSERT_TRUE(call("list_kas_transactions", {{"params", ""}}).ok());
    ASSERT_EQ(cached_row("k1"), std::vector<std::string>{kEntryRow});
    // Forgets the list request, so that a later at(0) or count sees only the test's own requests.
    // Replies set with on() outlive clear(), which the summary test relies on when it asks again
    // for month 03.
    server->clear();
  }
};

// The four values are a text, a number, a null and an object on purpose: a client that converted
// any of them to a number, or filled in the null, would fail the comparison.
const json kSummary = json::parse(R"({"pemasukan_bulan_ini":"1000","pengeluaran_bulan_ini":0,
    "saldo_akhir_bulan":null,"saldo_total_kas":{"a":1}})");

// The same four values come in four wrappings: under data.summary, under data, as the whole reply,
// and as a bare array. The array is read by position, so "1000", 0, null and {"a":1} land in the
// four keys in the order kSummary lists them. The extra key is sent in the three object forms and
// must be missing from the result.
TEST_F(KasChanges, TheSummaryIsFoundUnderDataSummaryDataOrTheReplyAndKeptAsSent) {
  json with_extra = kSummary;
  with_extra["extra"] = 1;
  sign_in("tok-2");
  for (const json& reply : {json{{"data", {{"summary", with_extra}}}}, json{{"data", with_extra}}, with_extra,
                            json::parse(R"(["1000",0,null,{"a":1}])")}) {
    server->on("GET", "/api/kas/summary", FakeReply{200, reply.dump()});
    auto r = summary();
    ASSERT_TRUE(r.ok()) << reply << ": " << r.error_text();
    EXPECT_EQ(*r, kSummary) << reply;
  }
  auto sent = server->requests_to("/api/kas/summary");
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent[0].target, "/api/kas/summary?month=3&year=2026");
  EXPECT_EQ(sent[0].header("authorization"), "Bearer tok-2");
  server->clear();
  ASSERT_TRUE(summary("03", "2026").ok());
  // The month goes out as it was typed: 03 is valid and is not shortened to 3.
  EXPECT_EQ(server->requests_to("/api/kas/summary").at(0).target, "/api/kas/summary?month=03&year=2026");
}

// A 200 that cannot be read quotes the value the search ended at, not the whole reply:
// {"data":{"summary":null}} gives null. An empty body is quoted as "". The arrays of three and
// five values show that exactly four are needed. Other statuses quote the status line and the raw
// body, even when that body is HTML or empty.
TEST_F(KasChanges, ASummaryThatCannotBeReadSaysWhatCame) {
  json partial = kSummary;
  partial.erase("saldo_total_kas");
  const struct {
    int status;
    std::string body;
    std::string text;
  } cases[] = {
      {200, R"({"data":{"summary":null}})", "Gagal parsing response Kas Summary dari: null"},
      {200, R"({"data":null})", "Gagal parsing response Kas Summary dari: null"},
      {200, partial.dump(),
       R"(Gagal parsing response Kas Summary dari: {"pemasukan_bulan_ini":"1000","pengeluaran_bulan_ini":0,"saldo_akhir_bulan":null})"},
      {200, "", R"(Gagal parsing response Kas Summary dari: "")"},
      {200, "[1,2,3]", "Gagal parsing response Kas Summary dari: [1,2,3]"},
      {200, "[1,2,3,4,5]", "Gagal parsing response Kas Summary dari: [1,2,3,4,5]"},
      {500, "<html>mati</html>", "Gagal memuat ringkasan kas (500 Internal Server Error): <html>mati</html>"},
      {401, "", "Gagal memuat ringkasan kas (401 Unauthorized): "},
      {422, R"({"message":"x"})", R"(Gagal memuat ringkasan kas (422 Unprocessable Entity): {"message":"x"})"},
  };
  for (const auto& c : cases) {
    server->on("GET", "/api/kas/summary", FakeReply{c.status, c.body});
    auto r = summary();
    ASSERT_FALSE(r.ok()) << c.body;
    EXPECT_EQ(r.error_text(), c.text);
  }
}

// Each pair has one bad half. Values such as "3&x=1" and "2026#x" would change the query if they
// were pasted into the target, and "2O26" has a letter O in place of the zero.
TEST_F(KasChanges, AMonthOrYearOfAnotherFormIsRefusedBeforeSending) {
  const std::pair<std::string, std::string> bad[] = {
      {"13", "2026"},    {"0", "2026"}, {"00", "2026"}, {"", "2026"}, {"3a", "2026"}, {"003", "2026"}, {" 3", "2026"},
      {"3&x=1", "2026"}, {"3", "26"},   {"3", "20261"}, {"3", ""},    {"3", "2O26"},  {"-1", "2026"},  {"3", "2026#x"},
  };
  for (const auto& [month, year] : bad) {
    auto r = summary(month, year);
    ASSERT_FALSE(r.ok()) << month << "/" << year;
    // Either text will do in the loop, as the bad half may be the month or the year; the two
    // checks after the loop pin each text to its own argument.
    EXPECT_TRUE(r.error_text() == "Bulan harus angka 1 sampai 12" || r.error_text() == "Tahun harus empat angka")
        << month << "/" << year << ": " << r.error_text();
  }
  EXPECT_EQ(summary("13", "2026").error_text(), "Bulan harus angka 1 sampai 12");
  EXPECT_EQ(summary("12", "26").error_text(), "Tahun harus empat angka");
  EXPECT_TRUE(server->requests().empty());
  EXPECT_EQ(call("get_kas_summary", {{"month", 3}, {"year", "2026"}}).error_text(),
            "invalid args `month` for command `get_kas_summary`: invalid type: integer `3`, "
            "expected a string");
}

// One row for each change: command, arguments, method, path, and the start of its error text. The
// tests that treat all changes alike loop over it, so a new change added here is covered by them
// too. The static inside the function is built on first use, which avoids depending on the order
// in which globals are initialised.
const std::vector<OneRequest>& changes() {
  static const std::vector<OneRequest> list = {
      {"create_kas_transaction", {{"data", {{"type", "in"}}}}, "POST", "/api/kas", "Gagal membuat transaksi"},
      {"verify_kas_transaction", {{"id", "k1"}}, "PUT", "/api/kas/k1/verify", "Gagal verifikasi transaksi"},
      {"delete_kas_transaction", {{"id", "k1"}}, "DELETE", "/api/kas/k1", "Gagal menghapus transaksi"},
  };
  return list;
}

TEST_F(KasChanges, StatusDecidesTheOutcomeOfEveryChange) {
  sign_in("tok-1");
  for (const auto& m : changes()) {
    expect_status_outcomes(m, "tok-1");
    server->clear();
  }
  // The stored token must outlive every status tried above: a refused change does not sign the
  // user out.
  EXPECT_TRUE(read_secure_bin().contains("auth_token"));
  expect_client_text_when_unreachable(changes());
}

// The form and the reply differ, which keeps the two directions apart: the body sent must be the
// form, while the cached row must come from the entry in the reply, the only place its id is
// known.
TEST_F(KasChanges, ACreatedEntryIsSentAsGivenAndCachedInAllTwentyColumns) {
  server->on("POST", "/api/kas", FakeReply{201, json{{"message", "ok"}, {"data", kEntry}}.dump()});
  json form = json::parse(R"({"type":"in","category":"infaq","amount":150000,"payment_method":"tunai","notes":"x"})");
  auto r = call("create_kas_transaction", {{"data", form}});
  ASSERT_TRUE(r.ok()) << r.error_text();
  // The extra parentheses are needed: the preprocessor would otherwise split the macro's arguments
  // at the commas inside the braces.
  EXPECT_EQ(*r, (json{{"message", "ok"}, {"data", kEntry}}));
  auto sent = server->requests_to("/api/kas");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, form.dump());
  EXPECT_EQ(sent[0].content_type, "application/json");
  // status and effective_date included: the row is the one a list page would write.
  EXPECT_EQ(cached_row("k1"), std::vector<std::string>{kEntryRow});
}

// The command succeeds in every case, because the server has already accepted the entry; only the
// caching is skipped. With {"data":null,"id":"k1"} nothing is cached either: once data is present,
// the outer object is not taken for the entry.
TEST_F(KasChanges, OnlyAReadableCreatedEntryWithAnIdIsCached) {
  auto without = [](const char* key) {
    json e = kEntry;
    e.erase(key);
    return e;
  };
  json no_id = kEntry;
  no_id["id"] = "";
  json numeric_id = kEntry;
  numeric_id["id"] = 5;
  const struct {
    const char* name;
    std::string body;
    std::vector<std::string> cached;
  } cases[] = {
      {"the entry is the reply", kEntry.dump(), {"k1"}},
      {"no amount (NOT NULL)", json{{"data", without("amount")}}.dump(), {}},
      {"no created_by (NOT NULL)", json{{"data", without("created_by")}}.dump(), {}},
      {"an empty id", json{{"data", no_id}}.dump(), {}},
      {"an id sent as a number", json{{"data", numeric_id}}.dump(), {}},
      {"data null", R"({"data":null,"id":"k1"})", {}},
      {"a text reply", "disimpan", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case with an empty table, so a row left by the first case cannot pass for a
    // result of a later one.
    exec("DELETE FROM kas_transactions");
    server->on("POST", "/api/kas", FakeReply{201, c.body});
    auto r = call("create_kas_transaction", {{"data", json::object()}});
    ASSERT_TRUE(r.ok()) << r.error_text();
    EXPECT_EQ(cached_ids(), c.cached);
  }
}

// Verify changes the three verifier columns and leaves the rest: notes and status keep the values
// the list wrote, so status is still pending afterwards. The steps build on each other, since each
// reply is applied to the row the one before it left.
TEST_F(KasChanges, VerifyWritesTheVerifierOfTheReplyIntoTheCachedRow) {
  cache_full_entry();
  const std::string verified =
      R"({"message":"ok","data":{"id":"k1","verified_at":"2026-03-02 08:00:00","verified_by":"u2",
          "verifier":{"id":"u2","name":"Ahmad"}}})";
  server->on("PUT", "/api/kas/k1/verify", FakeReply{200, verified});
  auto r = call("verify_kas_transaction", {{"id", "k1"}});
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(*r, json::parse(verified));
  EXPECT_TRUE(server->requests_to("/api/kas/k1/verify").at(0).body.empty());
  EXPECT_EQ(rows("SELECT verified_at, verified_by, verifier_name, notes, status FROM "
                 "kas_transactions WHERE id = 'k1'"),
            std::vector<std::string>{"2026-03-02 08:00:00|u2|Ahmad|Infaq Jumat|pending"});

  // A reply without an entry leaves the row as it is; an entry without a verifier clears it.
  server->on("PUT", "/api/kas/k1/verify", FakeReply{200, R"({"message":"Terverifikasi"})"});
  ASSERT_TRUE(call("verify_kas_transaction", {{"id", "k1"}}).ok());
  EXPECT_EQ(rows("SELECT verified_at, verified_by, verifier_name FROM kas_transactions"),
            std::vector<std::string>{"2026-03-02 08:00:00|u2|Ahmad"});
  server->on("PUT", "/api/kas/k1/verify", FakeReply{200, R"({"data":{"id":"k1"}})"});
  ASSERT_TRUE(call("verify_kas_transaction", {{"id", "k1"}}).ok());
  EXPECT_EQ(rows("SELECT verified_at, verified_by, verifier_name FROM kas_transactions"),
            std::vector<std::string>{"NULL|NULL|NULL"});

  // An id that is not cached changes nothing.
  server->on("PUT", "/api/kas/k9/verify", FakeReply{200, verified});
  // The reply is a full entry, yet no row for k9 appears: verify updates an existing row and does
  // not insert one.
  ASSERT_TRUE(call("verify_kas_transaction", {{"id", "k9"}}).ok());
  EXPECT_EQ(cached_ids(), std::vector<std::string>{"k1"});
}

// "YYYY-MM-DD HH:MM:SS" (std::regex trips GCC 12's uninitialised-use warning under the sanitizers).
bool is_timestamp(const std::string& text) {
  // A d stands for any digit and every other character for itself. Only the shape is checked, so
  // 2026-99-99 99:99:99 would pass; the delete test compares with the clock as well.
  const std::string shape = "dddd-dd-dd dd:dd:dd";
  if (text.size() != shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    // The cast matters because isdigit is undefined for a negative char, which a byte above 127
    // can be.
    if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != shape[i]) return false;
  }
  return true;
}

// Gives the time in the layout of the stored stamp, fixed in width and with the largest unit
// first, so comparing two such texts compares the times.
std::string utc_now_text(std::chrono::system_clock::time_point when) {
  std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &tm);
  return buffer;
}

// A delete keeps the row and sets deleted_at, and only once the server has agreed: after the 404
// the column is still NULL.
TEST_F(KasChanges, DeleteStampsTheRowWithTheUtcTimeAndTheOfflineListHidesIt) {
  cache_full_entry();
  server->on("DELETE", "/api/kas/k1", FakeReply{404, R"({"message":"Tidak ada"})"});
  EXPECT_EQ(call("delete_kas_transaction", {{"id", "k1"}}).error_text(),
            R"(Gagal menghapus transaksi (404 Not Found): {"message":"Tidak ada"})");
  EXPECT_EQ(rows("SELECT deleted_at FROM kas_transactions"), std::vector<std::string>{"NULL"});

  server->on("DELETE", "/api/kas/k1", FakeReply{200, R"({"message":"Dihapus"})"});
  // The two clock readings bracket the call. All three texts hold whole seconds, so a call from
  // 08:00:00.2 to 08:00:00.9 gives 08:00:00 three times; the bounds must therefore allow equality.
  auto before = std::chrono::system_clock::now();
  auto r = call("delete_kas_transaction", {{"id", "k1"}});
  auto after = std::chrono::system_clock::now();
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(*r, json::parse(R"({"message":"Dihapus"})"));
  auto stamp = rows("SELECT deleted_at FROM kas_transactions WHERE id = 'k1'");
  ASSERT_EQ(stamp.size(), 1u);
  EXPECT_TRUE(is_timestamp(stamp[0])) << stamp[0];
  EXPECT_GE(stamp[0], utc_now_text(before));
  EXPECT_LE(stamp[0], utc_now_text(after));

  // With the server gone the list is answered from the cache, where the stamped row still exists
  // but must not be shown.
  server->stop();
  auto offline = call("list_kas_transactions", {{"params", ""}});
  ASSERT_TRUE(offline.ok());
  EXPECT_TRUE(offline->at("data").empty());
}

// An id must not be able to change the route. Left as they are, a slash would add a segment, ? or
// # would cut the path short, and .. could be resolved away, so even the dots are encoded.
// Letters, digits, -, _ and ~ pass unchanged.
TEST_F(KasChanges, IdsTravelAsOnePathSegmentAndAnEmptyIdIsRefusedBeforeSending) {
  const std::pair<std::string, std::string> ids[] = {
      {"a/b?c#d", "a%2Fb%3Fc%23d"},   {"..", "%2E%2E"},     {"../summary", "%2E%2E%2Fsummary"},
      {"id 7&x=1", "id%207%26x%3D1"}, {"Ab-9_~", "Ab-9_~"},
  };
  server->otherwise(FakeReply{200, R"({"data":{"id":"x","verified_at":"2026-03-02 08:00:00"}})"});
  for (const auto& [id, segment] : ids) {
    server->clear();
    ASSERT_TRUE(call("verify_kas_transaction", {{"id", id}}).ok()) << id;
    ASSERT_TRUE(call("delete_kas_transaction", {{"id", id}}).ok()) << id;
    auto sent = server->requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].target, "/api/kas/" + segment + "/verify");
    EXPECT_EQ(sent[1].target, "/api/kas/" + segment);
  }
  // The cache is keyed by the id itself, not by its encoded form.
  exec(
      "INSERT INTO kas_transactions (id, type, category, amount, created_by) "
      "VALUES ('a/b', 'in', 'infaq', 1, 'u1')");
  // The request goes to a%2Fb, but the update must find the row stored as a/b.
  ASSERT_TRUE(call("verify_kas_transaction", {{"id", "a/b"}}).ok());
  EXPECT_EQ(rows("SELECT verified_at FROM kas_transactions WHERE id = 'a/b'"),
            std::vector<std::string>{"2026-03-02 08:00:00"});

  // Clearing here lets the last check prove that none of the refused calls below reached the
  // server.
  server->clear();
  for (const char* command : {"verify_kas_transaction", "delete_kas_transaction"}) {
    auto r = call(command, {{"id", ""}});
    ASSERT_FALSE(r.ok()) << command;
    EXPECT_EQ(r.error_text(), "ID transaksi kas tidak boleh kosong");
  }
  EXPECT_EQ(call("delete_kas_transaction", {{"id", 5}}).error_text(),
            "invalid args `id` for command `delete_kas_transaction`: invalid type: integer `5`, "
            "expected a string");
  EXPECT_EQ(call("create_kas_transaction", json::object()).error_text(),
            "invalid args `data` for command `create_kas_transaction`: command "
            "create_kas_transaction missing required key data");
  EXPECT_TRUE(server->requests().empty());
}

// defer_start has to be set before the base SetUp, which would otherwise start the host itself;
// the host is then started here without its database.
class KasChangesWithoutDatabase : public KasTest {
 protected:
  void SetUp() override {
    defer_start = true;
    KasTest::SetUp();
    start_host(false);
  }
};

// With no cache to write to, each change must still hand back the server's reply unchanged instead
// of failing.
TEST_F(KasChangesWithoutDatabase, ChangesStillAnswerTheServer) {
  server->otherwise(FakeReply{200, json{{"data", kEntry}}.dump()});
  for (const auto& m : changes()) {
    auto r = call(m.command, m.args);
    ASSERT_TRUE(r.ok()) << m.command << ": " << r.error_text();
    EXPECT_EQ(*r, (json{{"data", kEntry}}));
  }
}

}  // namespace
}  // namespace sorvek::testing
