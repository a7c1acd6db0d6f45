// The program killed (SIGKILL) in the middle of a burst of cache writes and queue replays, ten times
// over: every restart opens the cache, lists answer from whole pages only, and no queued write is
// lost or sent twice more often than the replay rule allows (once more per interrupted request).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <map>
#include <random>
#include <thread>

#include "events/events.h"
#include "support/host_fixture.h"

extern char** environ;

namespace sorvek::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kPageSize = 120;

class KillTest : public HostTest {
 protected:
  void enqueue(int first, int count) {
    for (int i = first; i < first + count; ++i) {
      char created[32];
      std::snprintf(created, sizeof created, "2024-01-01 00:%02d:%02d", i / 60, i % 60);
      ASSERT_TRUE(
          pool()
              .execute(
                  "INSERT INTO offline_queue (action, path, payload, created_at) VALUES ('POST', ?1, ?2, ?3)",
                  {"/q/" + std::to_string(i), std::string(R"({"n":)") + std::to_string(i) + "}", std::string(created)})
              .ok());
    }
  }
  pid_t spawn_burst() {
    const std::string base = server->base_url();
    std::vector<char*> args{const_cast<char*>(SORVEK_BURST_PROGRAM), const_cast<char*>(base.c_str()), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, SORVEK_BURST_PROGRAM, nullptr, nullptr, args.data(), environ), 0);
    return pid;
  }
  std::map<std::string, int> sent_per_row() const {
    std::map<std::string, int> out;
    for (const auto& r : server->requests()) {
      if (r.method == "POST" && r.path.starts_with("/api/q/")) ++out[r.path];
    }
    return out;
  }
};

TEST_F(KillTest, TenKillsMidBurstLoseNothing) {
  std::atomic<int> generation{0};
  server->on("GET", "/api/zakat/muzakki", [&](const RecordedRequest&) {
    // Every page carries its generation in each row, so a half-written page would show two.
    json items = json::array();
    const std::string name = "gen-" + std::to_string(++generation);
    for (int i = 0; i < kPageSize; ++i) items.push_back({{"id", payer_id(i)}, {"name", name}});
    return FakeReply{200, items.dump()};
  });
  server->otherwise(FakeReply{201, "{}"});  // every replayed write is accepted
  int queued = 0;
  enqueue(queued, 40);
  queued += 40;
  host.reset();

  std::mt19937 random(20);
  constexpr int kKills = 10;
  for (int round = 0; round < kKills; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const auto before = server->requests().size();
    const pid_t child = spawn_burst();
    ASSERT_GT(child, 0);
    // Kill once the burst is under way, a little later each time at random.
    for (int i = 0; i < 1000 && server->requests().size() < before + 5; ++i) std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 150));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the burst was still running when killed";

    start_host();  // opens the cache (a failure here fails the test)
    auto page = pool().fetch_all("SELECT name FROM muzakki");
    ASSERT_TRUE(page.ok()) << page.error_text();
    if (!page->empty()) {
      EXPECT_EQ(page->size(), static_cast<std::size_t>(kPageSize));
      for (const auto& r : *page) EXPECT_EQ(r.get_text("name").value(), page->front().get_text("name").value());
    }
    server->on("GET", "/api/zakat/muzakki", FakeReply{500, ""});
    auto listed = call("list_muzakki", {{"params", ""}});
    ASSERT_TRUE(listed.ok()) << listed.error_text();
    EXPECT_EQ(listed->at("data").size(), page->size());
    ASSERT_TRUE(call("get_sync_status").ok());
    server->on("GET", "/api/zakat/muzakki", [&](const RecordedRequest&) {
      json items = json::array();
      const std::string name = "gen-" + std::to_string(++generation);
      for (int i = 0; i < kPageSize; ++i) items.push_back({{"id", payer_id(i)}, {"name", name}});
      return FakeReply{200, items.dump()};
    });
    enqueue(queued, 4);
    queued += 4;
    host.reset();
  }

  // The last run replays whatever is left (a stopped host's manual clock stays stopped).
  clock = std::make_shared<ManualClock>();
  start_host();
  host->app().spawn_task(events::offline_sync_loop(host->app()));
  for (int pass = 0; pass < 20; ++pass) {
    ASSERT_TRUE(clock->wait_for_sleepers(1));
    if (std::get<std::int64_t>(pool().fetch_scalar("SELECT COUNT(*) FROM offline_queue").value()) == 0) break;
    clock->advance(10s);
  }
  ASSERT_TRUE(clock->wait_for_sleepers(1));
  EXPECT_EQ(std::get<std::int64_t>(pool().fetch_scalar("SELECT COUNT(*) FROM offline_queue").value()), 0);

  const auto sent = sent_per_row();
  int repeats = 0;
  for (int i = 0; i < queued; ++i) {
    auto it = sent.find("/api/q/" + std::to_string(i));
    ASSERT_NE(it, sent.end()) << "queued write " << i << " was never sent";
    repeats += it->second - 1;
  }
  EXPECT_EQ(sent.size(), static_cast<std::size_t>(queued));
  EXPECT_LE(repeats, kKills) << "a write is sent again only when a kill cut its request short";
}

}  // namespace
}  // namespace sorvek::testing
