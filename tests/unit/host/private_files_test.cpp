// The program's files hold payers' names and addresses and the session: its folders are 0700 and
// its files 0600 whatever the umask, also those an earlier version left open, while a file the user
// chooses keeps the mode a new file of theirs has.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "auth/session.h"
#include "road/logout.h"
#include "road/session_key.h"
#include "support/host_fixture.h"
#include "support/keyring.h"

namespace sorvek::testing {
namespace {

namespace fs = std::filesystem;

const json kUser = {{"id", "u7"}, {"name", "Siti"}, {"email", "siti@example.com"}, {"role", "bendahara"}};

mode_t mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

// "{mode} {path}" of every folder and file under the roots that is not 0700 or 0600.
std::vector<std::string> open_to_others(std::initializer_list<fs::path> roots) {
  std::vector<std::string> found;
  const auto check = [&](const fs::path& p) {
    const mode_t mode = mode_of(p);
    const mode_t wanted = fs::is_directory(fs::symlink_status(p)) ? 0700 : 0600;
    if (mode != wanted)
      found.push_back(std::to_string(mode >> 6) + std::to_string((mode >> 3) & 7) + std::to_string(mode & 7) + " " +
                      p.string());
  };
  for (const auto& root : roots) {
    check(root);
    for (const auto& e : fs::recursive_directory_iterator(root)) check(e.path());
  }
  return found;
}

class PrivateFilesTest : public HostTest {
 protected:
  PrivateFilesTest() { defer_start = true; }
  void SetUp() override {
    saved_umask_ = ::umask(022);  // the common one, under which files are made readable by all
    HostTest::SetUp();
  }
  void TearDown() override {
    HostTest::TearDown();
    ::umask(saved_umask_);
  }
  // The session sealed with the key in the key file, a change of the cache, a kept logout, and a
  // store of the program's own, each saved.
  void write_everything() {
    ASSERT_TRUE(call("set_auth_data", {{"token", "tok-kept"}, {"user", kUser}}).ok());
    road::after_logout(host->app(), "tok-gone", error("Operation timed out"));
    exec("INSERT INTO muzakki (id, name, alamat) VALUES ('m1', 'Budi', 'Jl. Melati 3')");
    auto store = host->app().kv().open("prefs.json").value();
    store->set("theme", "dark");
    ASSERT_TRUE(store->save().ok());
  }

 private:
  mode_t saved_umask_ = 0;
};

TEST_F(PrivateFilesTest, EveryFileAndFolderTheProgramWritesIsItsUsersAlone) {
  NoSessionBus no_bus;  // the key goes to the key file
  start_host();
  write_everything();
  ASSERT_TRUE(fs::exists(paths.data_dir / road::kSessionKeyFile));
  ASSERT_TRUE(fs::exists(paths.config_dir / "sorvek.db-wal"));
  ASSERT_TRUE(fs::exists(paths.data_dir / "unfinished-writes"));
  EXPECT_EQ(open_to_others({paths.data_dir, paths.config_dir}), std::vector<std::string>{});

  // The report is the user's own file, where they chose: a new one has their usual mode.
  server->on("GET", "/api/laporan/export", FakeReply{200, std::string("PK\x03\x04", 4) + "w"});
  dialogs->answer(home.path() / "Laporan_03_2025.xlsx");
  ASSERT_TRUE(call("export_laporan", {{"month", "03"}, {"year", "2025"}}).ok());
  EXPECT_EQ(mode_of(home.path() / "Laporan_03_2025.xlsx"), 0644u);
  EXPECT_EQ(open_to_others({paths.data_dir, paths.config_dir}), std::vector<std::string>{});
}

// What an earlier version wrote under the umask (folders 755, files 644, its temporary files of
// the old shapes beside their stores) opens with its session and kept logouts, closed to others.
TEST_F(PrivateFilesTest, AnEarlierVersionsFolderOpensWithItsSessionAndIsClosed) {
  NoSessionBus no_bus;
  start_host();
  write_everything();
  const json kept = read_secure_bin()[road::kPendingLogoutsKey];
  ASSERT_EQ(kept.size(), 1u);
  ASSERT_TRUE(fs::exists(paths.config_dir / "sorvek.db-shm"));
  // The run ends first, so that no save it still had scheduled (a store saves 100 ms after a
  // change) comes after the modes set below and closes the folder before the next start looks.
  host.reset();
  ASSERT_EQ(::chmod(paths.data_dir.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(paths.config_dir.c_str(), 0755), 0);
  for (const auto& root : {paths.data_dir, paths.config_dir}) {
    for (const auto& e : fs::directory_iterator(root)) ASSERT_EQ(::chmod(e.path().c_str(), 0644), 0);
  }

  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  const fs::path old_store_temp = paths.data_dir / ("secure.bin.tmp-" + std::to_string(child));
  const fs::path old_key_temp = paths.data_dir / "secure.key.tmp";
  std::ofstream(old_store_temp) << R"({"auth_token":)";
  std::ofstream(old_key_temp) << std::string(20, 'k');

  start_host();
  EXPECT_EQ(open_to_others({paths.data_dir, paths.config_dir}), std::vector<std::string>{});
  EXPECT_EQ(auth::read_auth_token(host->app()), "tok-kept");
  EXPECT_EQ(read_secure_bin()[road::kPendingLogoutsKey], kept);
  EXPECT_EQ(rows("SELECT name, alamat FROM muzakki"), std::vector<std::string>{"Budi|Jl. Melati 3"});
  EXPECT_FALSE(fs::exists(old_store_temp));
  EXPECT_FALSE(fs::exists(old_key_temp));
}

// An old shape's name is not enough: a second name of another file, a link, or a file too large to
// be a key under it is not such a leftover, and stays.
TEST_F(PrivateFilesTest, ALookalikeOfAnOldTemporaryFileStays) {
  NoSessionBus no_bus;
  fs::create_directories(paths.data_dir);
  const fs::path precious = home.path() / "Precious.xlsx";
  std::ofstream(precious) << "the user's workbook";
  const fs::path linked = paths.data_dir / "secure.key.tmp";
  fs::create_hard_link(precious, linked);
  start_host();
  ASSERT_TRUE(call("set_auth_data", {{"token", "tok-1"}, {"user", kUser}}).ok());
  EXPECT_EQ(read_bytes(linked), "the user's workbook");
  fs::remove(linked);

  fs::create_symlink(precious, linked);
  restart_host();
  ASSERT_TRUE(call("set_auth_data", {{"token", "tok-2"}, {"user", kUser}}).ok());
  EXPECT_TRUE(fs::is_symlink(linked));
  fs::remove(linked);

  std::ofstream(linked) << std::string(33, 'k');
  restart_host();
  ASSERT_TRUE(call("set_auth_data", {{"token", "tok-3"}, {"user", kUser}}).ok());
  EXPECT_EQ(fs::file_size(linked), 33u);
  EXPECT_EQ(read_bytes(precious), "the user's workbook");
}

}  // namespace
}  // namespace sorvek::testing
