// A damaged cache database or session file never keeps the user from starting the program.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "auth/session.h"
#include "db/schema.h"
#include "support/host_fixture.h"

namespace sorvek::testing {
namespace {

// Binary mode keeps the bytes as given and `trunc` drops the old content. The stream is a
// temporary, so the file is closed when the statement ends. A failed open goes unreported, so the
// parent folder must exist.
void write_bytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The generator gives the same sequence for the same seed on every platform, so a failing case can
// be repeated exactly.
std::string random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string out(n, '\0');
  for (auto& c : out) c = static_cast<char>(gen() & 0xff);
  return out;
}

// Lists the databases set aside in `dir`. The `-wal` and `-shm` side files that SQLite keeps next
// to a database are left out, so one database counts once even if they were moved with it.
std::vector<std::filesystem::path> moved_aside(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const auto name = e.path().filename().string();
    if (name.starts_with("sorvek.db.damaged-") && !name.ends_with("-wal") && !name.ends_with("-shm")) {
      out.push_back(e.path());
    }
  }
  return out;
}

// One way to spoil the database. `name` becomes the end of the test's name, so it must be unique
// and made of letters, digits or underscores.
struct Damage {
  std::string name;
  std::function<std::string(const std::string&)> apply;  // the file's bytes → the damaged bytes
};

class DamagedCacheTest : public HostTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedCacheTest, IsMovedAsideAndAFreshCacheIsMade) {
  // Enough rows for several pages, so the damage hits the tables rather than only the header.
  for (int i = 0; i < 300; ++i) {
    ASSERT_TRUE(
        pool()
            .execute("INSERT INTO muzakki (id, name) VALUES (?1, ?2)", {std::to_string(i), std::string(200, 'x')})
            .ok());
  }
  ASSERT_TRUE(pool().execute("INSERT INTO offline_queue (action, path) VALUES ('POST', '/kas')").ok());
  host.reset();  // the pool closes; the WAL is checkpointed into the file
  const auto file = paths.config_dir / "sorvek.db";
  // Kept in memory as well as written, to be compared later with the file that was set aside.
  const std::string damaged = GetParam().apply(read_bytes(file));
  write_bytes(file, damaged);

  ::testing::internal::CaptureStderr();
  start_host();
  const std::string err = ::testing::internal::GetCapturedStderr();

  auto aside = moved_aside(paths.config_dir);
  // An assertion that stops the test, as the lines below read `aside[0]`.
  ASSERT_EQ(aside.size(), 1u) << err;
  EXPECT_EQ(read_bytes(aside[0]), damaged) << "the old file is kept byte for byte";
  // The user is told in exactly one line, and that line gives the path where the old file now
  // lies.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find(aside[0].string()), std::string::npos) << err;
  EXPECT_EQ(std::get<std::int64_t>(pool().fetch_scalar("SELECT COUNT(*) FROM muzakki").value()), 0);
  // One row for each migration: the new file went through the full set and is not merely an empty
  // database.
  EXPECT_EQ(std::get<std::int64_t>(pool().fetch_scalar("SELECT COUNT(*) FROM _migrations").value()),
            static_cast<std::int64_t>(db::migrations().size()));
  // This row is the one counted after the restart. Finding it there shows that the same file was
  // opened again and not replaced by another new one.
  EXPECT_TRUE(pool().execute("INSERT INTO muzakki (id, name) VALUES ('n', 'Baru')").ok());

  // The fresh cache is sound: the next start keeps it and moves nothing more.
  ::testing::internal::CaptureStderr();
  restart_host();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(moved_aside(paths.config_dir).size(), 1u);
  EXPECT_EQ(std::get<std::int64_t>(pool().fetch_scalar("SELECT COUNT(*) FROM muzakki").value()), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedCacheTest,
    ::testing::Values(Damage{"FirstPagesOverwritten",
                             [](const std::string& b) {
                               // `substr` throws when it starts past the end, hence the `min`: a
                               // file under 8192 bytes is replaced by 8192 random ones, a longer
                               // one keeps its length.
                               return random_bytes(8192, 1) + b.substr(std::min<std::size_t>(8192, b.size()));
                             }},
                      Damage{"CutShort", [](const std::string& b) { return b.substr(0, b.size() / 3); }},
                      Damage{"InnerPageScrambled",
                             [](const std::string& b) {
                               std::string out = b;
                               const auto garbage = random_bytes(4096, 2);
                               // Overwrites bytes 8192 to 12287 and leaves the beginning and the
                               // length as they were, so the damage shows only further in. A file
                               // of 12288 bytes or fewer would come back unchanged; the 300 names
                               // of 200 characters alone make 60000.
                               if (out.size() > 3 * 4096) out.replace(2 * 4096, 4096, garbage);
                               return out;
                             }},
                      Damage{"GarbageText",
                             [](const std::string&) { return std::string("this is not a database\n"); }}),
    [](const auto& info) { return info.param.name; });

class DamagedStartTest : public HostTest {};

// The counterpart of the damage cases: a check that was too strict would throw away good data at
// an ordinary start.
TEST_F(DamagedStartTest, ASoundCacheIsNeverMovedAside) {
  ASSERT_TRUE(pool().execute("INSERT INTO muzakki (id, name) VALUES ('m1', 'Budi')").ok());
  restart_host();
  restart_host();
  EXPECT_TRUE(moved_aside(paths.config_dir).empty());
  EXPECT_EQ(std::get<std::int64_t>(pool().fetch_scalar("SELECT COUNT(*) FROM muzakki").value()), 1);
}

TEST_F(DamagedStartTest, AFolderThatCannotBeWrittenStillFailsClearly) {
  host.reset();
  std::filesystem::remove_all(paths.config_dir);
  // The parent has to be there, or the write below would quietly create nothing and the start
  // could succeed.
  std::filesystem::create_directories(paths.config_dir.parent_path());
  // A file in the folder's place stops the folder from being made even for root, whom permissions
  // would not hold back.
  write_bytes(paths.config_dir, "a file where the folder should be");
  HostOptions options;
  options.paths = paths;
  // Started directly and not through the fixture, so that the failed result can be looked at.
  auto started = Host::start(options);
  ASSERT_FALSE(started.ok());
  EXPECT_NE(started.error_text().find("failed to create folder"), std::string::npos) << started.error_text();
}

// A damaged session file: the program starts signed out, and the next sign-in writes a sound one
// that the start after it reads back.
struct SessionDamage {
  std::string name;
  std::string file;  // in the data folder
  std::function<std::string(const std::string&)> apply;
};

class DamagedSessionTest : public HostTest, public ::testing::WithParamInterface<SessionDamage> {};

TEST_P(DamagedSessionTest, StartsSignedOutAndTheNextSignInReplacesIt) {
  const json user = {{"id", "u1"}, {"name", "Siti"}, {"email", "siti@example.com"}, {"role", "admin"}};
  ASSERT_TRUE(call("set_auth_data", {{"token", "old-token"}, {"user", user}}).ok());
  host.reset();
  const auto file = paths.data_dir / GetParam().file;
  // The key file is missing when the key is kept elsewhere. Nothing is damaged then, and the old
  // token must still be readable below.
  if (std::filesystem::exists(file)) write_bytes(file, GetParam().apply(read_bytes(file)));

  start_host();
  auto token = call("get_auth_token");
  ASSERT_TRUE(token.ok()) << token.error_text();
  // A damaged key file opens no sealed token (where the key lives in that file at all).
  if (GetParam().file == "secure.bin" || *token == nullptr) {
    EXPECT_EQ(*token, nullptr);
    EXPECT_EQ(call("get_auth_status").value(), json({{"is_authenticated", false}, {"user", nullptr}}));
    // Being signed out is found from the files alone; neither the start nor the calls so far have
    // asked the server.
    EXPECT_TRUE(server->requests().empty());
  } else {
    // Reached only in the key cases, when the token could still be opened. It must then be the old
    // one: a wrong key may give no token, but never a different one.
    EXPECT_EQ(*token, "old-token");
  }

  auto signed_in = call("set_auth_data", {{"token", "new-token"}, {"user", user}});
  ASSERT_TRUE(signed_in.ok()) << signed_in.error_text();
  // The new start drops what the host held in memory, so the token read next must come from the
  // files written by the second sign-in.
  restart_host();
  EXPECT_EQ(call("get_auth_token").value(), "new-token");
  EXPECT_EQ(read_secure_bin()["user"]["id"], "u1");
}

const auto cut_short = [](const std::string& b) { return b.substr(0, b.size() / 2); };
// The file stays but holds nothing, which a reader may treat differently from a missing one.
const auto emptied = [](const std::string&) { return std::string(); };
// Keeps the original length, so a check of the length alone cannot notice the change.
const auto random_of_size = [](const std::string& b) { return random_bytes(b.size(), 3); };
const auto random_long = [](const std::string&) { return random_bytes(1000, 4); };

INSTANTIATE_TEST_SUITE_P(Damages, DamagedSessionTest,
                         ::testing::Values(SessionDamage{"StoreCutShort", "secure.bin", cut_short},
                                           SessionDamage{"StoreEmpty", "secure.bin", emptied},
                                           SessionDamage{"StoreRandom", "secure.bin", random_long},
                                           SessionDamage{"KeyCutShort", "secure.key", cut_short},
                                           SessionDamage{"KeyEmpty", "secure.key", emptied},
                                           SessionDamage{"KeyRandom", "secure.key", random_of_size},
                                           SessionDamage{"KeyTooLong", "secure.key", random_long}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace sorvek::testing
