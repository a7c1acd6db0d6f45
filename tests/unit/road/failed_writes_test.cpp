// A cache write that fails changes no answer, but it is not lost unseen: one line on standard
// error names the table and the SQL error, once per table and error in a run.
#include <gtest/gtest.h>

#include <filesystem>

#include "db/cache.h"
#include "support/host_fixture.h"

namespace sorvek::testing {
namespace {

// Makes writes to the cache and to the session store fail on purpose, then compares the command's
// answer and the text on standard error. call_capturing serves the command tests: it starts the
// capture, runs the command, waits for background writes and only then takes the text. As a
// repeated failure is silent, a test that expects a line needs a table or an error not yet
// reported in the run. The last test checks on SQL text alone how the table name is found.
class FailedCacheWrite : public HostTest {
 protected:
  // The wait ends after ten seconds, so a stuck write fails the test instead of hanging it. A
  // failed ASSERT here leaves only this helper; the caller still goes on and ends its capture.
  void wait_cache_writes() {
    auto writes = host->app().managed_state<db::BackgroundWrites>();
    ASSERT_TRUE(writes);
    ASSERT_TRUE(writes->wait_idle(std::chrono::seconds(10)));
  }

  // The command's answer and what it wrote on standard error, detached writes awaited.
  std::pair<Result<json>, std::string> call_capturing(const std::string& command, const json& args) {
    ::testing::internal::CaptureStderr();
    auto answer = call(command, args);
    // Must come before the capture ends: a detached write may fail after the answer is there, and
    // its line would then be missing here or turn up in a later capture.
    wait_cache_writes();
    return {std::move(answer), ::testing::internal::GetCapturedStderr()};
  }
};

// Each case's table is its own: what one case reported would otherwise hide the next one's line.
TEST_F(FailedCacheWrite, AMissingTableWritesOneLineAndTheAnswerStaysTheSame) {
  struct Case {
    const char* name;
    const char* method;
    const char* path;
    std::string body;
    const char* command;
    json args;
    const char* table;
  };
  // The cases take different ways to a write: lists, a saved record, a delete and a verification.
  // Each reply must be one that leads to a write, or dropping the table would go unnoticed.
  const Case cases[] = {
      {"a list written at once",
       "GET",
       "/api/zakat/muzakki",
       R"([{"id":"m1","name":"A"}])",
       "list_muzakki",
       {{"params", ""}},
       "muzakki"},
      {"a list written by a detached task",
       "GET",
       "/api/zakat/penerimaan",
       R"([{"id":"r1","amount":1500}])",
       "list_zakat_receipts",
       {{"params", ""}},
       "zakat_receipts"},
      {"a saved record",
       "PUT",
       "/api/zakat/mustahiq/h1",
       R"({"data":{"id":"h1","name":"B"}})",
       "update_mustahiq",
       {{"id", "h1"}, {"data", json::object()}},
       "mustahiq"},
      {"a confirmed delete", "DELETE", "/api/agenda/a1", "{}", "delete_agenda", {{"id", "a1"}}, "agenda"},
      {"a verification",
       "PUT",
       "/api/kas/k1/verify",
       R"({"data":{"id":"k1","verified_by":"u2"}})",
       "verify_kas_transaction",
       {{"id", "k1"}},
       "kas_transactions"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server->on(c.method, c.path, FakeReply{200, c.body});
    // The run with the table in place gives the answer to compare with and shows that a successful
    // write prints nothing.
    auto [before, quiet] = call_capturing(c.command, c.args);
    ASSERT_TRUE(before.ok()) << before.error_text();
    EXPECT_EQ(quiet, "");

    exec(std::string("DROP TABLE ") + c.table);
    auto [answer, line] = call_capturing(c.command, c.args);
    ASSERT_TRUE(answer.ok()) << answer.error_text();
    EXPECT_EQ(*answer, *before);
    // For muzakki this gives "write failed: table muzakki: error returned from database: no such
    // table: muzakki" and a line end. Comparing the whole text also rules out a second line.
    EXPECT_EQ(line, std::string("write failed: table ") + c.table +
                        ": error returned from database: no such table: " + c.table + "\n");

    auto [again, repeated] = call_capturing(c.command, c.args);
    ASSERT_TRUE(again.ok()) << again.error_text();
    EXPECT_EQ(*again, *before);
    EXPECT_EQ(repeated, "") << "the same table and error are reported once";
  }
}

TEST_F(FailedCacheWrite, AnotherErrorOnTheSameTableHasALineOfItsOwn) {
  const json item = {{"id", "i1"},
                     {"item_code", nullptr},
                     {"item_name", "Karpet"},
                     {"category", "Alat"},
                     {"quantity", 2},
                     {"condition", "baik"},
                     {"location", nullptr},
                     {"source", "wakaf"},
                     {"source_details", nullptr},
                     {"notes", nullptr},
                     {"created_at", "2024-01-01"}};
  const json meta = {{"current_page", 1}, {"last_page", 1}, {"total", 1}};
  server->on("GET", "/api/inventaris", FakeReply{200, json{{"data", {{"items", {item}}, {"meta", meta}}}}.dump()});
  // The trigger has no condition, so every insert into the table fails, and with a text chosen
  // here.
  exec("CREATE TRIGGER refuse_insert BEFORE INSERT ON inventaris BEGIN SELECT RAISE(ABORT, 'insert refused'); END");
  auto [first, line] = call_capturing("list_inventaris", {{"params", ""}});
  ASSERT_TRUE(first.ok()) << first.error_text();
  EXPECT_EQ(line, "write failed: table inventaris: error returned from database: insert refused\n");

  // The old trigger has to go first, since the new one has the same name. Table and command stay
  // the same, so only the changed error text can bring a new line.
  exec("DROP TRIGGER refuse_insert");
  // The C++ escape puts a real line break into the SQL string. Printed as it is, it would split
  // the report in two.
  exec("CREATE TRIGGER refuse_insert BEFORE INSERT ON inventaris BEGIN SELECT RAISE(ABORT, 'line\nbreak'); END");
  auto [second, other] = call_capturing("list_inventaris", {{"params", ""}});
  ASSERT_TRUE(second.ok()) << second.error_text();
  EXPECT_EQ(*second, *first);
  EXPECT_EQ(other, "write failed: table inventaris: error returned from database: line\\u000abreak\n")
      << "escaped, so it stays one line";
}

TEST_F(FailedCacheWrite, ASignOutAfterARefusalThatCannotBeSavedIsReported) {
  sign_in();
  restart_host();  // no save of the sign-in is still to come
  std::filesystem::remove(secure_bin());
  // A directory now stands where the file belongs, so the save after the 401 must fail. Error 21
  // is how Linux reports this.
  std::filesystem::create_directories(secure_bin() / "inside");
  server->on("GET", "/api/x", FakeReply{401, "{}"});
  auto [answer, line] = call_capturing("api_request", {{"request", {{"method", "GET"}, {"path", "/x"}}}});
  // The caller still gets the plain refusal; the failed save shows only on standard error, in a
  // line that names the store instead of a table.
  EXPECT_EQ(answer.error_text(), "Unauthorized");
  EXPECT_EQ(line, "write failed: store secure.bin: failed to write " + secure_bin().string() +
                      ": Is a directory (os error 21)\n");
}

TEST(WrittenTable, IsTheNameTheStatementWritesInto) {
  // Keywords match in either case, "OR REPLACE" and "OR IGNORE" are skipped, and line breaks and
  // tabs count as blanks. The name ends at a bracket too: "agenda(id)" gives "agenda". A statement
  // without a table, such as VACUUM, gives its own word.
  const std::pair<const char*, const char*> cases[] = {
      {"INSERT OR REPLACE INTO muzakki (id, name) VALUES ($1, $2)", "muzakki"},
      {"insert into agenda(id) values ($1)", "agenda"},
      {"REPLACE INTO settings (id) VALUES (1)", "settings"},
      {"UPDATE kas_transactions SET deleted_at = $1 WHERE id = $2", "kas_transactions"},
      {"UPDATE OR IGNORE offline_queue SET status = 'x'", "offline_queue"},
      {"DELETE FROM mustahiq WHERE id = $1", "mustahiq"},
      {"  DELETE\n  FROM\tusers", "users"},
      {"VACUUM", "VACUUM"},
  };
  for (const auto& [sql, table] : cases) EXPECT_EQ(db::written_table(sql), table) << sql;
}

}  // namespace
}  // namespace sorvek::testing
