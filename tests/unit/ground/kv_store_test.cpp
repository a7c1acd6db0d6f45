#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "ground/kv_store.h"
#include "support/host_fixture.h"

namespace sorvek::testing {
namespace {

class KeyValueStoreTest : public HostTest {};

TEST_F(KeyValueStoreTest, KeyValueStoresAreSharedAndSavedAtomically) {
  auto a = host->app().kv().open("prefs.json");
  auto b = host->app().kv().open("prefs.json");
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a->get(), b->get());
  (*a)->set("k", json{{"v", 1}});
  EXPECT_EQ((*b)->get("k"), json({{"v", 1}}));
  ASSERT_TRUE((*a)->save().ok());
  std::ifstream in(paths.data_dir / "prefs.json");
  json saved = json::parse(in);
  EXPECT_EQ(saved, json({{"k", {{"v", 1}}}}));
  for (const auto& e : std::filesystem::directory_iterator(paths.data_dir)) {
    EXPECT_FALSE(e.path().filename().string().starts_with(".prefs.json.")) << "no temporary file stays";
  }
  EXPECT_FALSE(host->app().kv().open("../escape").ok());
}

TEST_F(KeyValueStoreTest, ChangesAreSavedAutomaticallySoonAfterTheLastOne) {
  auto store = host->app().kv().open("auto.json").value();
  store->set("a", 1);
  store->set("b", 2);
  const auto file = paths.data_dir / "auto.json";
  for (int i = 0; i < 200 && !std::filesystem::exists(file); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(file);
  ASSERT_TRUE(in.good());
  EXPECT_EQ(json::parse(in), json({{"a", 1}, {"b", 2}}));
}

// A save nobody answers for (the delayed one, the last one before the process is replaced) is
// written on standard error when it fails, once.
TEST_F(KeyValueStoreTest, ASaveWithNobodyToTellThatFailsIsReportedOnce) {
  ASSERT_TRUE(host->app().kv().open("blocked.json").ok());
  // A folder where the file should be: the rename over it fails.
  std::filesystem::create_directories(paths.data_dir / "blocked.json" / "inside");
  ::testing::internal::CaptureStderr();
  host->app().kv().save_all();
  host->app().kv().save_all();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "write failed: store blocked.json: failed to write " +
                                                          (paths.data_dir / "blocked.json").string() +
                                                          ": Is a directory (os error 21)\n");
}

// A save killed before its rename leaves "{file}.tmp-{pid}"; the next open removes it once that
// process is gone, and leaves a live process's and any other file alone.
TEST_F(KeyValueStoreTest, OpeningAStoreRemovesTheTemporaryFileOfAKilledSave) {
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  std::filesystem::create_directories(paths.data_dir);
  const auto dead = paths.data_dir / ("left.json.tmp-" + std::to_string(child));
  const auto live = paths.data_dir / ("left.json.tmp-" + std::to_string(::getpid()));
  const auto other = paths.data_dir / "left.json.tmp-notes";
  for (const auto& f : {dead, live, other}) std::ofstream(f) << "{}";
  // The dead number's name as a second name of someone's file, or as a link: not a save's leftover.
  const auto precious = home.path() / "Precious.xlsx";
  std::ofstream(precious) << "the user's workbook";
  const auto linked = paths.data_dir / ("linked.json.tmp-" + std::to_string(child));
  const auto symlink = paths.data_dir / ("symlink.json.tmp-" + std::to_string(child));
  std::filesystem::create_hard_link(precious, linked);
  std::filesystem::create_symlink(precious, symlink);

  for (const char* name : {"left.json", "linked.json", "symlink.json"}) ASSERT_TRUE(host->app().kv().open(name).ok());
  EXPECT_FALSE(std::filesystem::exists(dead));
  EXPECT_TRUE(std::filesystem::exists(live));
  EXPECT_TRUE(std::filesystem::exists(other));
  EXPECT_EQ(read_bytes(linked), "the user's workbook");
  EXPECT_TRUE(std::filesystem::is_symlink(symlink));
  EXPECT_EQ(read_bytes(precious), "the user's workbook");
}

TEST_F(KeyValueStoreTest, AnUnreadableStoreFileStartsEmpty) {
  std::filesystem::create_directories(paths.data_dir);
  std::ofstream(paths.data_dir / "broken.json") << "{not json";
  auto store = host->app().kv().open("broken.json");
  ASSERT_TRUE(store.ok());
  EXPECT_FALSE((*store)->get("x").has_value());
}

}  // namespace
}  // namespace sorvek::testing
