// Disk and lock faults lose nothing: a full disk or a database held by another process fails only
// the write, never the answer, and never leaves half a page to be read back.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include "support/full_disk.h"
#include "support/host_fixture.h"

namespace sorvek::testing {
namespace {

using namespace std::chrono_literals;

std::string payers(int from, int to) {
  json items = json::array();
  for (int i = from; i < to; ++i) items.push_back({{"id", payer_id(i)}, {"name", std::string(300, 'n')}});
  return items.dump();
}

std::vector<std::string> answered_ids(const json& reply) {
  std::vector<std::string> out;
  for (const auto& r : reply.at("data")) out.push_back(r.at("id").get<std::string>());
  return out;
}

std::vector<std::string> ids_from(int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i < to; ++i) out.push_back(payer_id(i));
  std::sort(out.begin(), out.end());
  return out;
}

class DiskFaultTest : public HostTest {
 protected:
  void SetUp() override {
    FullDiskVfs::install();  // before the host opens its connections
    HostTest::SetUp();
  }
  void TearDown() override {
    FullDiskVfs::set_full(false);
    HostTest::TearDown();
  }
  // The payer list as the cache answers it (the server refuses).
  std::vector<std::string> cached_ids() {
    server->on("GET", "/api/zakat/muzakki", FakeReply{500, ""});
    auto r = call("list_muzakki", {{"params", ""}});
    EXPECT_TRUE(r.ok()) << r.error_text();
    auto ids = r.ok() ? answered_ids(*r) : std::vector<std::string>{};
    std::sort(ids.begin(), ids.end());
    return ids;
  }
};

TEST_F(DiskFaultTest, AFullDiskDuringACacheWriteKeepsTheAnswerAndThePreviousRows) {
  server->on("GET", "/api/zakat/muzakki", FakeReply{200, payers(0, 5)});
  ASSERT_TRUE(call("list_muzakki", {{"params", ""}}).ok());

  FullDiskVfs::set_full(true);
  const auto refused = FullDiskVfs::refused();
  server->on("GET", "/api/zakat/muzakki", FakeReply{200, payers(3, 400)});
  auto online = call("list_muzakki", {{"params", ""}});
  ASSERT_TRUE(online.ok()) << online.error_text();
  EXPECT_EQ(online->at("data").size(), 397u) << "the command answers from the server";
  EXPECT_GT(FullDiskVfs::refused(), refused) << "the write really met the full disk";
  EXPECT_EQ(cached_ids(), ids_from(0, 5)) << "the previous rows, and nothing of the refused page";

  FullDiskVfs::set_full(false);
  restart_host();
  EXPECT_EQ(cached_ids(), ids_from(0, 5));
  server->on("GET", "/api/zakat/muzakki", FakeReply{200, payers(3, 400)});
  ASSERT_TRUE(call("list_muzakki", {{"params", ""}}).ok());
  EXPECT_EQ(cached_ids(), ids_from(0, 400)) << "with room again, the page is written whole";
}

TEST_F(DiskFaultTest, AFullDiskDuringAStoreSaveKeepsThePreviousSessionFile) {
  const json user = {{"id", "u1"}, {"name", "Siti"}, {"email", "siti@example.com"}, {"role", "admin"}};
  ASSERT_TRUE(call("set_auth_data", {{"token", "first"}, {"user", user}}).ok());
  const std::string before = read_bytes(secure_bin());
  {
    FileSizeLimit limit(16);
    auto r = call("set_auth_data", {{"token", std::string(500, 's')}, {"user", user}});
    EXPECT_FALSE(r.ok()) << "the failed save is reported";
    EXPECT_EQ(read_bytes(secure_bin()), before) << "the file on disk is the previous one, whole";
    for (const auto& e : std::filesystem::directory_iterator(paths.data_dir)) {
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    }
    host.reset();  // the program ends while the disk is still full
  }
  EXPECT_EQ(read_bytes(secure_bin()), before);
  start_host();
  EXPECT_EQ(call("get_auth_token").value(), "first");
}

// Another process (the sqlite3 tool) holds the database in an exclusive transaction.
class HeldLock {
 public:
  explicit HeldLock(const std::filesystem::path& file) {
    const std::string command = "sqlite3 '" + file.string() + "' >/dev/null 2>&1";
    tool_ = ::popen(command.c_str(), "w");
    if (tool_ == nullptr) return;
    std::fputs("BEGIN EXCLUSIVE;\nINSERT INTO settings (key, value) VALUES ('held', 'x');\n", tool_);
    std::fflush(tool_);
  }
  ~HeldLock() { release(); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  void release() {
    if (tool_ == nullptr) return;
    std::fputs("ROLLBACK;\n.quit\n", tool_);
    ::pclose(tool_);
    tool_ = nullptr;
  }
  // Whether a writer of this process would have to wait now.
  static bool is_held(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const bool held = sqlite3_exec(db, "BEGIN IMMEDIATE; ROLLBACK;", nullptr, nullptr, nullptr) == SQLITE_BUSY;
    sqlite3_close_v2(db);
    return held;
  }

 private:
  FILE* tool_ = nullptr;
};

TEST_F(DiskFaultTest, ADatabaseLockedByAnotherProgramDelaysNoAnswerPastTheBusyTimeout) {
  server->on("GET", "/api/zakat/muzakki", FakeReply{200, payers(0, 5)});
  ASSERT_TRUE(call("list_muzakki", {{"params", ""}}).ok());
  const auto file = paths.config_dir / "sorvek.db";

  HeldLock lock(file);
  for (int i = 0; i < 200 && !HeldLock::is_held(file); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(HeldLock::is_held(file)) << "the sqlite3 tool holds the lock";

  // Reads go on at once: the offline list and the sync status.
  EXPECT_EQ(cached_ids(), ids_from(0, 5));
  EXPECT_EQ(call("get_sync_status").value(), json({{"pending", 0}, {"failed", 0}}));

  // A write waits at most the busy timeout, then the command still answers from the server.
  server->on("GET", "/api/zakat/muzakki", FakeReply{200, payers(0, 8)});
  const auto started = std::chrono::steady_clock::now();
  auto online = send("list_muzakki", {{"params", ""}}).wait(14s);
  ASSERT_TRUE(online.has_value()) << "no hang";
  ASSERT_TRUE(online->ok()) << online->error_text();
  EXPECT_EQ(online->value().at("data").size(), 8u);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 14s);

  // A start while the lock is held does not take the sound file for a damaged one.
  restart_host();
  for (const auto& e : std::filesystem::directory_iterator(paths.config_dir)) {
    EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos) << e.path();
  }
  lock.release();
  EXPECT_FALSE(HeldLock::is_held(file));
  server->on("GET", "/api/zakat/muzakki", FakeReply{200, payers(0, 8)});
  ASSERT_TRUE(call("list_muzakki", {{"params", ""}}).ok());
  EXPECT_EQ(cached_ids(), ids_from(0, 8));
}

}  // namespace
}  // namespace sorvek::testing
