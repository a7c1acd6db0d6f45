// Where the session key is kept: in the user's keyring whenever one answers, else in the key file.
// The keyring cases need an unlocked keyring on the session bus (scripts/test runs them inside one,
// through scripts/with-keyring) and are skipped without one; some run again in a second keyring.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "auth/session.h"
#include "road/session.h"
#include "road/session_key.h"
#include "support/host_fixture.h"
#include "support/keyring.h"

namespace sorvek::testing {
namespace {

const json kUser = {{"id", "u7"}, {"name", "Siti"}, {"email", "siti@example.com"}, {"role", "bendahara"}};

// Opened as binary, since the key file holds raw bytes whose exact number and values are compared.
std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Every file under `root` whose bytes contain `needle`.
std::vector<std::filesystem::path> files_holding(const std::filesystem::path& root, const std::string& needle) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    // The search goes by the string's length and not up to a zero byte, so a raw key is looked for
    // whole.
    if (entry.is_regular_file() && read_file(entry.path()).find(needle) != std::string::npos) {
      found.push_back(entry.path());
    }
  }
  return found;
}

class KeyringTest : public HostTest {
 protected:
  // The base set-up must not start the host yet: the tests first check for a keyring, and one of
  // them lays down files that the host has to find at its start.
  KeyringTest() { defer_start = true; }
  void SetUp() override {
    HostTest::SetUp();
    if (!keyring_answers(paths)) GTEST_SKIP() << "no unlocked keyring on the session bus (see scripts/with-keyring)";
  }
  // The key lives in the keyring and not under the test's home folder, so it has to be taken out
  // by itself, or the next test would find it.
  void TearDown() override {
    HostTest::TearDown();
    forget_keyring_key(paths);
  }
  // The old host is gone before the new one starts, so a token read afterwards comes from what was
  // stored and not from memory.
  void restart() {
    host.reset();
    start_host();
  }
  std::filesystem::path key_file() const { return paths.data_dir / road::kSessionKeyFile; }
};

TEST_F(KeyringTest, TheKeyLandsInTheKeyringAndNoFileHoldsItOrTheToken) {
  start_host();
  ASSERT_TRUE(call("set_auth_data", {{"token", "tok-ring-1"}, {"user", kUser}}).ok());
  EXPECT_FALSE(std::filesystem::exists(key_file()));
  auto key = keyring_key(paths);
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->size(), road::kSessionKeyBytes);
  // Looks through the whole home folder and not just the data folder, for the key first and then
  // for the token in the clear.
  EXPECT_TRUE(files_holding(home.path(), *key).empty());
  EXPECT_TRUE(files_holding(home.path(), "tok-ring-1").empty());

  restart();
  EXPECT_EQ(auth::read_auth_token(host->app()), "tok-ring-1") << "the session survives a restart";
  ASSERT_TRUE(call("set_auth_data", {{"token", "tok-ring-2"}, {"user", kUser}}).ok());
  // Storing a second token seals it with the key that is already there; a new key would show as
  // different bytes here.
  EXPECT_EQ(keyring_key(paths), key) << "the key is made once";
}

TEST_F(KeyringTest, AWipedKeyringLeavesNoTokenAndTheNextSignInWorks) {
  start_host();
  sign_in("tok-wiped");
  forget_keyring_key(paths);
  // The sealed token is still on disk, but the key that opens it is gone. The new host must take
  // this as signed out, not as an error, and must not ask the server.
  restart();
  EXPECT_FALSE(auth::read_auth_token(host->app()).has_value());
  EXPECT_EQ(call("get_auth_status").value(), json({{"is_authenticated", false}, {"user", nullptr}}));
  EXPECT_TRUE(server->requests().empty());

  sign_in("tok-again");
  EXPECT_EQ(auth::read_auth_token(host->app()), "tok-again");
  // The sign-in made a new key, again in the keyring and not in the key file.
  EXPECT_TRUE(keyring_key(paths).has_value());
  EXPECT_FALSE(std::filesystem::exists(key_file()));
}

TEST_F(KeyringTest, AKeyFileFromAnEarlierRunMovesIntoTheKeyringWithTheSession) {
  std::string old_key;
  {
    NoSessionBus no_bus;  // as an earlier version, or a run without a keyring, left it
    auto sealed = road::seal_token(paths, "tok-old");
    ASSERT_TRUE(sealed.ok()) << sealed.error_text();
    // Written by hand because no host is running: the sealed token beside a plain user, as the
    // host would read them. The temporary stream closes at the end of the statement, so the file
    // is complete before the host starts.
    std::ofstream(secure_bin()) << json{{"auth_token", *sealed}, {"user", kUser}}.dump();
    old_key = read_file(key_file());
  }
  ASSERT_EQ(old_key.size(), road::kSessionKeyBytes);
  EXPECT_FALSE(keyring_key(paths).has_value());

  start_host();
  // Once the token has been asked for, the key has changed places. It must be the same key, since
  // the token in `secure.bin` was sealed with it and is not sealed anew.
  EXPECT_EQ(call("get_auth_token").value(), json("tok-old"));
  EXPECT_FALSE(std::filesystem::exists(key_file()));
  EXPECT_EQ(keyring_key(paths), old_key);
  restart();
  EXPECT_EQ(auth::read_auth_token(host->app()), "tok-old");
}

TEST_F(KeyringTest, ACopiedDataFolderDoesNotUnsealWithoutItsKeyring) {
  start_host();
  sign_in("tok-copied");
  host.reset();

  // Another folder beside the same keyring...
  TempDir elsewhere;
  const AppPaths copy{elsewhere.path() / "config", elsewhere.path() / "data"};
  std::filesystem::copy(paths.data_dir, copy.data_dir, std::filesystem::copy_options::recursive);
  const json sealed = read_secure_bin()["auth_token"];
  // The keyring is the same one and still holds the key, yet the copy does not open: a key is
  // found for its own data folder, not for whichever folder asks.
  EXPECT_FALSE(road::unseal_token(copy, sealed).has_value());

  // ...and the very same folder on a second home with a keyring of its own.
  EXPECT_TRUE(run_with_second_keyring("SecondKeyring.TheFolderOfAnotherKeyringGivesNoToken",
                                      {{"SORVEK_COPIED_FOLDER", paths.data_dir.string()}}));
  // The child process was given this very folder, so a key file written by its failed read would
  // show up here.
  EXPECT_FALSE(std::filesystem::exists(key_file()));
  EXPECT_EQ(road::unseal_token(paths, sealed), "tok-copied") << "the own keyring still opens it";
}

TEST_F(KeyringTest, ALockedKeyringIsPassedOverAndNothingIsLost) {
  TempDir folder;
  EXPECT_TRUE(run_with_second_keyring("SecondKeyring.ALockedKeyringIsPassedOver",
                                      {{"SORVEK_LOCK_FOLDER", folder.path().string()}}));
}

// ---- the cases run inside a second keyring -------------------------------------------------

TEST(SecondKeyring, TheFolderOfAnotherKeyringGivesNoToken) {
  const char* folder = std::getenv("SORVEK_COPIED_FOLDER");
  // The variable is set by the parent test when it starts the second keyring. In an ordinary run
  // it is absent and the case is skipped.
  if (!folder) GTEST_SKIP() << "runs inside a second keyring";
  const AppPaths paths{folder, folder};
  // Makes sure that a keyring does answer here, so the failed unsealing below comes from the
  // missing key and not from a missing keyring.
  ASSERT_EQ(road::session_key_place(paths), road::KeyPlace::keyring);
  const json file = json::parse(read_file(paths.data_dir / "secure.bin"));
  EXPECT_FALSE(road::unseal_token(paths, file["auth_token"]).has_value());
  EXPECT_FALSE(keyring_key(paths).has_value()) << "reading makes no key";
  report_child_result();
}

TEST(SecondKeyring, ALockedKeyringIsPassedOver) {
  const char* folder = std::getenv("SORVEK_LOCK_FOLDER");
  if (!folder) GTEST_SKIP() << "runs inside a second keyring";
  const AppPaths paths{folder, folder};
  const auto key_file = paths.data_dir / road::kSessionKeyFile;
  // Sealing makes the key while the keyring is still open, so there is something in it to be
  // locked away.
  auto first = road::seal_token(paths, "tok-1");
  ASSERT_TRUE(first.ok()) << first.error_text();
  ASSERT_TRUE(keyring_key(paths).has_value());

  ASSERT_TRUE(lock_keyring());
  EXPECT_EQ(road::session_key_place(paths), road::KeyPlace::file);
  // With the keyring locked, the first token cannot be opened, and asking for it must not create a
  // key in the other place.
  EXPECT_FALSE(road::unseal_token(paths, *first).has_value());
  EXPECT_FALSE(std::filesystem::exists(key_file)) << "reading writes no key file";
  auto second = road::seal_token(paths, "tok-2");  // a sign-in meanwhile goes to the key file
  ASSERT_TRUE(second.ok()) << second.error_text();
  ASSERT_TRUE(std::filesystem::exists(key_file));

  EXPECT_EQ(road::unseal_token(paths, *second), "tok-2");
  // Asks whether the item exists instead of reading the key, as the keyring is still locked at
  // this point.
  EXPECT_TRUE(keyring_holds_key_item(paths)) << "the locked keyring's key is left in place";
  report_child_result();
}

// ---- without a keyring ----------------------------------------------------------------------

class NoKeyringTest : public HostTest {
 protected:
  // Holds back the host until `no_bus` is in place; otherwise it would start with the session bus
  // in reach.
  NoKeyringTest() { defer_start = true; }
  void SetUp() override {
    HostTest::SetUp();
    no_bus.emplace();
    start_host();
  }
  // The base tear-down comes first, so the bus settings are put back only after it is through.
  void TearDown() override {
    HostTest::TearDown();
    no_bus.reset();
  }
  // Optional, so that its life runs from set-up to tear-down and not from the fixture's
  // construction.
  std::optional<NoSessionBus> no_bus;
};

TEST_F(NoKeyringTest, WithoutABusTheKeyLivesInAFileOfTheUserAlone) {
  EXPECT_EQ(road::session_key_place(paths), road::KeyPlace::file);
  sign_in("tok-file");
  const auto key_file = paths.data_dir / road::kSessionKeyFile;
  struct stat st {};
  ASSERT_EQ(::stat(key_file.c_str(), &st), 0);
  // The mask drops the file type bits from the mode; 0600 leaves reading and writing to the owner
  // and nothing to group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(std::filesystem::file_size(key_file), road::kSessionKeyBytes);
  EXPECT_TRUE(files_holding(home.path(), "tok-file").empty());
  host.reset();
  start_host();
  EXPECT_EQ(auth::read_auth_token(host->app()), "tok-file");
}

TEST_F(NoKeyringTest, AnXDisplayWithoutABusStartsNoBusForTheKey) {
  // GLib would start a session bus for the display through dbus-launch; a stand-in on the PATH
  // notes whether it was run.
  const auto bin = home.path() / "bin";
  const auto ran = home.path() / "dbus-launch-ran";
  std::filesystem::create_directories(bin);
  std::ofstream(bin / "dbus-launch") << "#!/bin/sh\ntouch '" << ran.string() << "'\nexit 1\n";
  std::filesystem::permissions(bin / "dbus-launch", std::filesystem::perms::owner_all);
  const char* found = std::getenv("PATH");
  // Copied into a string before `setenv` changes the variable, since the pointer from `getenv`
  // need not stay valid after that. The PATH is put back by hand below.
  const std::string path = found != nullptr ? found : "/usr/bin:/bin";
  ::setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
  ::setenv("DISPLAY", ":97", 1);  // put back by NoSessionBus
  sign_in("tok-display");
  ::setenv("PATH", path.c_str(), 1);
  EXPECT_FALSE(std::filesystem::exists(ran));
  EXPECT_EQ(road::session_key_place(paths), road::KeyPlace::file);
  EXPECT_EQ(auth::read_auth_token(host->app()), "tok-display");
}

}  // namespace
}  // namespace sorvek::testing
