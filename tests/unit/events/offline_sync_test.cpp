/*
 * Tests the loop that replays requests queued in the offline_queue table, along with the pending
 * and failed counts shown to the user and the lookup of the database pool behind both. A test
 * inserts rows, starts the loop, and moves a manual clock 10 s for each pass, then checks the
 * requests at a fake server, the events in the sink and what is left in the table. A row is
 * 'pending' until it is picked up and 'syncing' while it is sent. A success answer deletes it, a
 * refusal makes it 'failed' for good, and a network error returns it to 'pending'.
 */
#include <gtest/gtest.h>

#include "db/sql.h"
#include "events/events.h"
#include "net/net_state.h"
#include "support/host_fixture.h"

namespace sorvek::testing {
namespace {

using namespace std::chrono_literals;
using db::Null;
using db::SqlValue;

class OfflineQueue : public HostTest {
 protected:
  // Takes SqlValue throughout, so that a test can store NULL where text belongs.
  // last_insert_rowid() names the latest insert, so nothing else may be inserted between the two
  // statements.
  std::int64_t enqueue(SqlValue action, SqlValue path, SqlValue payload, const std::string& created_at,
                       SqlValue status = std::string("pending")) {
    auto id = pool().execute(
        "INSERT INTO offline_queue (action, path, payload, status, created_at) VALUES ($1, $2, $3, $4, $5)",
        {action, path, payload, status, created_at});
    EXPECT_TRUE(id.ok()) << id.error_text();
    auto last = pool().fetch_scalar("SELECT last_insert_rowid()");
    return std::get<std::int64_t>(last.value());
  }
  // Calls with two or three arguments land here, and those with a creation time take the overload
  // above. Rows made this way share one created_at, so a test about order has to give its own
  // times.
  std::int64_t enqueue(const std::string& action, const std::string& path, SqlValue payload = Null{}) {
    return enqueue(action, path, payload, "2024-01-01 00:00:00");
  }

  struct Row {
    SqlValue status, error_message;
  };
  // No value means the row is gone, which is how the tests recognise a deleted row. A query that
  // fails gives the same result.
  std::optional<Row> row(std::int64_t id) {
    auto rows = pool().fetch_all("SELECT status, error_message FROM offline_queue WHERE id = $1", {id});
    if (!rows || rows->empty()) return std::nullopt;
    return Row{rows->at(0).values()[0], rows->at(0).values()[1]};
  }

  // Starts the loop as the program does at start-up and waits for its first pause.
  void start_loop() {
    host->app().spawn_task(events::offline_sync_loop(host->app()));
    // The loop does its start-up work before this first pause, so once it sleeps, rows left
    // 'syncing' have already been requeued.
    ASSERT_TRUE(clock->wait_for_sleepers(1));
  }
  // Wakes the loop from its 10 s pause and waits for the next one. The loop sleeps again only
  // after it has gone through the queue, so on return the rows, requests and events of the pass
  // are settled. A request that never gets an answer would keep it from returning to its pause.
  void run_pass() {
    clock->advance(10s);
    ASSERT_TRUE(clock->wait_for_sleepers(1));
  }
  json sync_status() {
    auto r = call("get_sync_status");
    EXPECT_TRUE(r.ok()) << r.error_text();
    // On failure this gives a null value, which equals none of the expected counts, so the
    // caller's comparison fails as well.
    return r.ok() ? r.value() : json();
  }
};

struct ReplayCase {
  std::string name;
  std::string action, path;
  SqlValue payload;
  int status;
  std::string method, requested_path, body;
  bool deleted;
  std::string error_message;  // of a row marked 'failed'
};

class Replay : public OfflineQueue, public ::testing::WithParamInterface<ReplayCase> {};

// Follows one row from the queue to its end: one request, one event, and then either a deleted row
// or a failed one with its message. The answer's body is the same in each case and must not
// matter, only its status code.
TEST_P(Replay, SendsTheRowAndSettlesItByTheAnswer) {
  const auto& c = GetParam();
  sign_in("tok-123");
  server->otherwise(FakeReply{c.status, R"({"ignored":true})"});
  auto id = enqueue(c.action, c.path, c.payload);
  start_loop();
  EXPECT_EQ(server->requests().size(), 0u);  // the first pass waits its 10 s
  run_pass();

  auto requests = server->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, c.method);
  EXPECT_EQ(requests[0].target, c.requested_path);
  EXPECT_EQ(requests[0].header("authorization"), "Bearer tok-123");
  EXPECT_EQ(requests[0].body, c.body);
  // The JSON content type goes with a body and is absent without one, so the two sides must agree
  // in both directions.
  EXPECT_EQ(requests[0].content_type == "application/json", !c.body.empty());

  auto events = sink->events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "sync-status-changed");
  if (c.deleted) {
    EXPECT_EQ(events[0].payload, "success");
    EXPECT_FALSE(row(id).has_value());
    EXPECT_EQ(sync_status(), (json{{"pending", 0}, {"failed", 0}}));
  } else {
    EXPECT_EQ(events[0].payload, "failed");
    auto r = row(id);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->status, SqlValue(std::string("failed")));
    EXPECT_EQ(r->error_message, SqlValue(c.error_message));
    EXPECT_EQ(sync_status(), (json{{"pending", 0}, {"failed", 1}}));
    // 'failed' is final: later passes leave the row alone.
    run_pass();
    EXPECT_EQ(server->requests().size(), 1u);
  }
}

// The payload is parsed and written anew, which is why the keys b, a go out as a, b. One that is
// empty or not JSON is dropped and the request still sent. The method is matched without regard to
// case, but " POST" with its blank matches nothing and, like "patch", goes out as GET. The path is
// put straight behind "/api", so "kas?x=1" becomes "/apikas?x=1".
INSTANTIATE_TEST_SUITE_P(
    Rows, Replay,
    ::testing::Values(
        ReplayCase{"LowerCasePostCreated", "post", "/kas", std::string(R"({"b":2,"a":1})"), 201, "POST", "/api/kas",
                   R"({"a":1,"b":2})", true, ""},
        ReplayCase{"MixedCasePut", "pUt", "/kas/7", std::string(R"({"x":null})"), 200, "PUT", "/api/kas/7",
                   R"({"x":null})", true, ""},
        ReplayCase{"DeleteWithoutPayload", "delete", "/kas/7", Null{}, 204, "DELETE", "/api/kas/7", "", true, ""},
        ReplayCase{"PatchIsSentAsGet", "patch", "/kas", Null{}, 200, "GET", "/api/kas", "", true, ""},
        ReplayCase{"BlanksAroundAreNotTrimmed", " POST", "/kas", Null{}, 200, "GET", "/api/kas", "", true, ""},
        ReplayCase{"EmptyPayloadNoBody", "POST", "/kas", std::string(""), 200, "POST", "/api/kas", "", true, ""},
        ReplayCase{"InvalidPayloadNoBody", "POST", "/kas", std::string("{not json"), 200, "POST", "/api/kas", "", true,
                   ""},
        ReplayCase{"ArrayPayload", "POST", "/kas", std::string("[1,2]"), 200, "POST", "/api/kas", "[1,2]", true, ""},
        ReplayCase{"PathGluedAsItStands", "POST", "kas?x=1", Null{}, 200, "POST", "/apikas?x=1", "", true, ""},
        ReplayCase{"Refused", "post", "/kas", std::string("{}"), 422, "POST", "/api/kas", "{}", false,
                   "HTTP 422 Unprocessable Entity"},
        ReplayCase{"UnknownStatusCode", "PUT", "/kas/1", Null{}, 599, "PUT", "/api/kas/1", "", false,
                   "HTTP 599 <unknown status code>"}),
    [](const auto& info) { return info.param.name; });

TEST_F(OfflineQueue, RowsReplayOldestFirstWithoutATokenWhenSignedOut) {
  server->otherwise(FakeReply{200, "{}"});
  // The rows are inserted in the order third, first, second, so ids and creation times disagree
  // and only sorting by created_at gives the expected order.
  enqueue(std::string("POST"), std::string("/third"), Null{}, "2024-03-01 00:00:00");
  enqueue(std::string("POST"), std::string("/first"), Null{}, "2024-01-01 00:00:00");
  enqueue(std::string("POST"), std::string("/second"), Null{}, "2024-02-01 00:00:00");
  start_loop();
  run_pass();

  auto requests = server->requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].path, "/api/first");
  EXPECT_EQ(requests[1].path, "/api/second");
  EXPECT_EQ(requests[2].path, "/api/third");
  for (const auto& r : requests) EXPECT_FALSE(r.has_header("authorization"));
  EXPECT_EQ(sink->events("sync-status-changed").size(), 3u);
  EXPECT_EQ(sync_status(), (json{{"pending", 0}, {"failed", 0}}));
}

TEST_F(OfflineQueue, WithoutANetworkTheRowWaitsAndIsSentOnTheNextPass) {
  server->otherwise(FakeReply{201, "{}"});
  auto id = enqueue("POST", "/kas", std::string("{}"));
  // Each pass takes the network state anew; point it at a port where nothing listens.
  auto live = host->app().managed_state<net::NetState>();
  // A server that is started and stopped leaves an address where connections are refused at once,
  // so the pass fails without waiting for a timeout.
  FakeServer dead;
  dead.stop();
  host->app().manage(std::make_shared<net::NetState>(net::NetState{dead.base_url(), live->client}));
  start_loop();
  ::testing::internal::CaptureStderr();
  run_pass();
  // The loop reports through the row and the counts; a failed pass writes nothing.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  auto r = row(id);
  ASSERT_TRUE(r.has_value());
  // Without an answer nothing is known about the row, so it goes back to 'pending' with the error
  // noted beside it. No event is sent, as neither success nor failure is settled.
  EXPECT_EQ(r->status, SqlValue(std::string("pending")));
  ASSERT_TRUE(std::holds_alternative<std::string>(r->error_message));
  EXPECT_FALSE(std::get<std::string>(r->error_message).empty());
  EXPECT_TRUE(sink->events().empty());
  EXPECT_EQ(sync_status(), (json{{"pending", 1}, {"failed", 0}}));

  // The loop keeps running while the network state is swapped, and its next pass uses the restored
  // one.
  host->app().manage(live);
  run_pass();
  EXPECT_FALSE(row(id).has_value());
  EXPECT_EQ(server->count("/api/kas"), 1u);
  ASSERT_EQ(sink->events().size(), 1u);
  EXPECT_EQ(sink->events()[0].payload, "success");
}

// A row the loop cannot read (an id beyond 32 bits, a method or path that is not text) is skipped
// on every pass, untouched, while the others replay.
TEST_F(OfflineQueue, UnreadableRowsAreSkippedAndTheRestReplay) {
  server->otherwise(FakeReply{200, "{}"});
  // The same table without NOT NULL, so a row can hold what no writer should ever put there.
  ASSERT_TRUE(pool().execute("DROP TABLE offline_queue").ok());
  ASSERT_TRUE(pool()
                  .execute("CREATE TABLE offline_queue (id INTEGER PRIMARY KEY AUTOINCREMENT, action TEXT, path TEXT, "
                           "payload TEXT, status TEXT DEFAULT 'pending', error_message TEXT, "
                           "created_at DATETIME DEFAULT CURRENT_TIMESTAMP)")
                  .ok());
  // By creation time the unreadable rows lie between /one and /two, so /two is sent only if
  // skipping a row does not end the pass.
  enqueue(std::string("POST"), std::string("/one"), Null{}, "2024-01-01");
  auto no_action = enqueue(Null{}, std::string("/x"), Null{}, "2024-01-02");
  auto no_path = enqueue(std::string("POST"), Null{}, Null{}, "2024-01-03");
  enqueue(std::string("POST"), std::string("/two"), Null{}, "2024-01-05");
  // Inserted last, since the ids handed out after it would be just as wide.
  ASSERT_TRUE(pool()
                  .execute("INSERT INTO offline_queue (id, action, path, created_at) VALUES "
                           "(3000000000, 'POST', '/wide', '2024-01-04')")
                  .ok());
  start_loop();
  run_pass();
  // The second pass meets the unreadable rows again and must neither send nor change them, nor
  // resend the two that are done.
  run_pass();

  auto requests = server->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/api/one");
  EXPECT_EQ(requests[1].path, "/api/two");
  EXPECT_EQ(sink->events("sync-status-changed").size(), 2u);
  // 3,000,000,000 is above 2,147,483,647, the largest signed 32-bit value. The braces give it the
  // 64-bit type of the other two ids, which the initializer list needs.
  for (auto id : {no_action, no_path, std::int64_t{3000000000}}) {
    auto r = row(id);
    ASSERT_TRUE(r.has_value()) << id;
    EXPECT_EQ(r->status, SqlValue(std::string("pending"))) << id;
    EXPECT_EQ(r->error_message, SqlValue(Null{})) << id;
  }
  // Skipped rows still count as pending, so the user sees them as unsent.
  EXPECT_EQ(sync_status(), (json{{"pending", 3}, {"failed", 0}}));
}

// A payload nested past the reader's bound is read as one that is not JSON: the row is sent without
// a body and settled by the answer like any other, so it never waits in the queue for ever (nor
// brings the program down at start).
TEST_F(OfflineQueue, APayloadNestedTooDeepIsSentWithoutABodyAndSettledByTheAnswer) {
  server->on("POST", "/api/deep-taken", FakeReply{201, "{}"});
  server->on("POST", "/api/deep-refused", FakeReply{422, "{}"});
  server->otherwise(FakeReply{200, "{}"});
  // The text is well-formed JSON, 100,000 arrays deep, so only its depth can make it unreadable.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  auto taken = enqueue(std::string("POST"), std::string("/deep-taken"), deep, "2024-01-01");
  auto refused = enqueue(std::string("POST"), std::string("/deep-refused"), deep, "2024-01-02");
  // A shallow nested payload after the deep ones shows that the loop carries on and that ordinary
  // nesting keeps its body.
  enqueue(std::string("POST"), std::string("/next"), std::string("[[1]]"), "2024-01-03");
  start_loop();
  run_pass();
  run_pass();

  auto requests = server->requests();
  ASSERT_EQ(requests.size(), 3u);
  // The first two requests are the deep rows, as the creation times fix the order.
  for (std::size_t i : {0u, 1u}) {
    EXPECT_EQ(requests[i].body, "") << requests[i].path;
    EXPECT_NE(requests[i].content_type, "application/json") << requests[i].path;
  }
  EXPECT_EQ(requests[0].path, "/api/deep-taken");
  EXPECT_EQ(requests[1].path, "/api/deep-refused");
  EXPECT_EQ(requests[2].path, "/api/next");
  EXPECT_EQ(requests[2].body, "[[1]]");
  EXPECT_FALSE(row(taken).has_value());
  auto r = row(refused);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->status, SqlValue(std::string("failed")));
  EXPECT_EQ(r->error_message, SqlValue(std::string("HTTP 422 Unprocessable Entity")));
  // The events carry no row id, so their order is what ties each outcome to its row: taken,
  // refused, next.
  std::vector<json> outcomes;
  for (const auto& e : sink->events("sync-status-changed")) outcomes.push_back(e.payload);
  EXPECT_EQ(outcomes, (std::vector<json>{"success", "failed", "success"}));
  EXPECT_EQ(sync_status(), (json{{"pending", 0}, {"failed", 1}}));
}

TEST_F(OfflineQueue, ARowWhosePathCannotBeSentFailsOnceInsteadOfWaitingForEver) {
  server->otherwise(FakeReply{200, "{}"});
  // The length is given because the path holds a NUL: 14 characters before it, the NUL itself and
  // 12 after it make 27. Built without a length, the string would end at "/zakat/muzakki" and be
  // an ordinary path.
  auto cut = enqueue(std::string("POST"), std::string("/zakat/muzakki\0/../../users", 27), Null{}, "2024-01-01");
  enqueue(std::string("POST"), std::string("/next"), Null{}, "2024-01-02");
  start_loop();
  run_pass();
  run_pass();

  auto requests = server->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/api/next");
  auto r = row(cut);
  ASSERT_TRUE(r.has_value());
  // Unlike a network error, a path that cannot be sent will not improve with time, so the row is
  // settled as failed without any request. Left 'pending', it would be tried again on every pass.
  EXPECT_EQ(r->status, SqlValue(std::string("failed")));
  std::vector<json> outcomes;
  for (const auto& e : sink->events("sync-status-changed")) outcomes.push_back(e.payload);
  EXPECT_EQ(outcomes, (std::vector<json>{"failed", "success"}));
  EXPECT_EQ(sync_status(), (json{{"pending", 0}, {"failed", 1}}));
}

// A space in a queued path can only mean %20: the row is sent so, not failed as unsendable.
TEST_F(OfflineQueue, ARowWhosePathHoldsASpaceIsSentEncoded) {
  server->otherwise(FakeReply{200, "{}"});
  auto id = enqueue(std::string("PUT"), std::string("/kas/a b"), Null{}, "2024-01-01");
  start_loop();
  run_pass();
  ASSERT_EQ(server->requests().size(), 1u);
  // `target` is the request line as it was sent, so the encoding shows here.
  EXPECT_EQ(server->requests()[0].target, "/api/kas/a%20b");
  EXPECT_FALSE(row(id).has_value());
}

// A row is marked 'syncing' before its request goes out, so a program that ends in between leaves
// it in that state. Passes pick up only 'pending' rows, and without the requeueing at start it
// would never be sent.
TEST_F(OfflineQueue, ARowLeftSyncingByAnEndedRunIsSentAgain) {
  server->otherwise(FakeReply{200, "{}"});
  auto id = enqueue(std::string("PUT"), std::string("/kas/1"), Null{}, "2024-01-01", std::string("syncing"));
  start_loop();
  EXPECT_EQ(row(id)->status, SqlValue(std::string("pending")));
  run_pass();
  EXPECT_FALSE(row(id).has_value());
  EXPECT_EQ(server->count("/api/kas/1"), 1u);
}

// The queue's own writes change no outcome of a pass, but a failed one is written on standard
// error, once per table and error.
TEST_F(OfflineQueue, AQueueWriteThatFailsIsReportedOnce) {
  server->otherwise(FakeReply{200, "{}"});
  // The trigger refuses deletes only. The change to 'syncing' still works, so the row is sent as
  // usual and the failure comes when it should be removed.
  exec("CREATE TRIGGER keep_rows BEFORE DELETE ON offline_queue BEGIN SELECT RAISE(ABORT, 'rows are kept'); END");
  auto first = enqueue("POST", "/one");
  start_loop();
  ::testing::internal::CaptureStderr();
  run_pass();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "write failed: table offline_queue: error returned from database: rows are kept\n");
  EXPECT_EQ(server->count("/api/one"), 1u);
  ASSERT_EQ(sink->events().size(), 1u);
  EXPECT_EQ(sink->events()[0].payload, "success");
  // The row stays 'syncing' because the delete was rolled back. This keeps it out of later passes
  // in the same run, so a request that succeeded is not sent again every 10 s.
  EXPECT_EQ(row(first)->status, SqlValue(std::string("syncing")));

  enqueue("POST", "/two");
  ::testing::internal::CaptureStderr();
  run_pass();
  // The second row's delete fails with the same error on the same table, which has been reported
  // already, so nothing more is written.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(server->count("/api/two"), 1u);
  // One event for each of the two rows: the first was not replayed in the second pass.
  EXPECT_EQ(sink->events().size(), 2u);
}

TEST_F(OfflineQueue, TheRowBeingSentCountsAsPendingAndHoldsOnlyTheReplay) {
  // The server takes the request but does not answer, which holds the loop in the middle of a row.
  server->hang("POST", "/api/slow");
  auto id = enqueue("POST", "/slow");
  start_loop();
  // The clock is moved directly, as run_pass() would wait for a pause that cannot come while the
  // request hangs.
  clock->advance(10s);
  ASSERT_TRUE(server->wait_for("/api/slow"));
  EXPECT_EQ(row(id)->status, SqlValue(std::string("syncing")));
  // The counts are answered while the replay is still waiting, and the row being sent is included
  // in "pending".
  EXPECT_EQ(sync_status(), (json{{"pending", 1}, {"failed", 0}}));
  EXPECT_EQ(clock->sleepers(), 0u);
}

TEST_F(OfflineQueue, AnEmptyQueueSendsNothing) {
  start_loop();
  run_pass();
  run_pass();
  EXPECT_TRUE(server->requests().empty());
  EXPECT_TRUE(sink->events().empty());
}

TEST_F(OfflineQueue, CountsOnlyTheKnownStates) {
  // Six rows: one pending and one syncing make 2 pending, two failed make 2 failed, and neither
  // 'done' nor a NULL status is counted.
  for (const SqlValue& status :
       {SqlValue(std::string("pending")), SqlValue(std::string("syncing")), SqlValue(std::string("failed")),
        SqlValue(std::string("failed")), SqlValue(std::string("done")), SqlValue(Null{})}) {
    enqueue(std::string("POST"), std::string("/kas"), Null{}, "2024-01-01", status);
  }
  auto status = sync_status();
  EXPECT_EQ(status, (json{{"pending", 2}, {"failed", 2}}));
  EXPECT_TRUE(status["pending"].is_number_integer());

  // Rows in any other state are never replayed either ('syncing' was requeued at start).
  server->otherwise(FakeReply{200, "{}"});
  start_loop();
  run_pass();
  // The pending row and the requeued syncing row make the two requests. Both are deleted
  // afterwards, which leaves only the failed ones in the counts.
  EXPECT_EQ(server->requests().size(), 2u);
  EXPECT_EQ(sync_status(), (json{{"pending", 0}, {"failed", 2}}));
}

class EventsPool : public HostTest {
 protected:
  void SetUp() override {
    // Has to be set before the base SetUp runs, since that is where the host would otherwise be
    // started. Each test then calls start_host with the services it wants.
    defer_start = true;
    HostTest::SetUp();
  }
};

TEST_F(EventsPool, WithoutTheSqlServiceThereIsNoPoolAndTheCountsAreZero) {
  start_host(false, false);
  auto pool = events::get_events_db_pool(host->app());
  ASSERT_FALSE(pool.ok());
  EXPECT_EQ(pool.error_text(), "SQL plugin not initialized");
  // The status command does not pass the missing pool on as an error but answers with zeros.
  EXPECT_EQ(call("get_sync_status").value(), (json{{"pending", 0}, {"failed", 0}}));

  // The replay skips its passes without a trace and keeps going.
  host->app().spawn_task(events::offline_sync_loop(host->app()));
  ASSERT_TRUE(clock->wait_for_sleepers(1));
  clock->advance(10s);
  // A second pause proves that the loop survived a pass without a pool and did not end.
  ASSERT_TRUE(clock->wait_for_sleepers(1));
  EXPECT_TRUE(server->requests().empty());
}

// Here the registry exists but holds no database, so the error names the instance that was looked
// for instead of the missing service.
TEST_F(EventsPool, AnEmptyRegistryNamesTheMissingDatabase) {
  start_host(false);
  auto pool = events::get_events_db_pool(host->app());
  ASSERT_FALSE(pool.ok());
  EXPECT_EQ(pool.error_text(), "Database instance 'sqlite:sorvek.db' not found in pool");
  EXPECT_EQ(call("get_sync_status").value(), (json{{"pending", 0}, {"failed", 0}}));
}

TEST_F(EventsPool, FindsThePoolUnderEitherName) {
  start_host(false);
  auto opened = db::SqlPool::open(home.path() / "other.db");
  ASSERT_TRUE(opened.ok()) << opened.error_text();
  // Registered without the "sqlite:" prefix that the error message in the test above shows, and
  // still found.
  host->app().managed_state<db::DatabaseRegistry>()->insert("sorvek.db", *opened);
  auto pool = events::get_events_db_pool(host->app());
  ASSERT_TRUE(pool.ok());
  EXPECT_EQ(pool.value(), *opened);
  // No offline_queue in that file: the counts fail and give zeros.
  EXPECT_EQ(call("get_sync_status").value(), (json{{"pending", 0}, {"failed", 0}}));
}

TEST_F(EventsPool, TheLocalDatabaseIsFound) {
  start_host();
  auto pool = events::get_events_db_pool(host->app());
  ASSERT_TRUE(pool.ok()) << pool.error_text();
  // Compares addresses: the lookup must hand out the pool the fixture itself uses, not a second
  // one opened on the same file.
  EXPECT_EQ(pool.value().get(), &this->pool());
}

}  // namespace
}  // namespace sorvek::testing
